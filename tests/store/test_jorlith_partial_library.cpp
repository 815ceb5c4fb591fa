// A library in Jorlith's place that has "InitModule" and "LoadImageBuff" but neither
// "LoadImageFile" nor "DeinitModule", for the tests of binding the entry points by name. It also
// tells the test how "InitModule" was called.
#include <cstdlib>

#include "jorlith/jorlith.h"

#define PARTIAL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int gInitCalls = 0;
int gLastReserved = -1;
void* gLastContext = &gInitCalls;
}  // namespace

PARTIAL_EXPORT int InitModule(int reserved, void* context) {
  ++gInitCalls;
  gLastReserved = reserved;
  gLastContext = context;
  return 1;
}

// A 1 x 1 bitmap whose width is the number of bytes given, so the test sees that it came here.
PARTIAL_EXPORT JorlithBitmap* LoadImageBuff(const void*, size_t length) {
  auto* bitmap = static_cast<JorlithBitmap*>(std::malloc(sizeof(JorlithBitmap) + sizeof(uint32_t)));
  if (bitmap == nullptr) return nullptr;
  bitmap->width = static_cast<int32_t>(length);
  bitmap->height = 1;
  bitmap->stride = 4;
  bitmap->pixels = reinterpret_cast<uint32_t*>(bitmap + 1);
  bitmap->pixels[0] = 0xff123456u;
  return bitmap;
}

PARTIAL_EXPORT int PartialInitCalls() { return gInitCalls; }
PARTIAL_EXPORT int PartialLastReserved() { return gLastReserved; }
PARTIAL_EXPORT void* PartialLastContext() { return gLastContext; }
