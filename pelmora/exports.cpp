// The plug-in's two exports, the only symbols it makes visible: the program obtains the factory
// with GetClassObject and gives it back with ReleaseClassObject.
//
// Nothing is reserved in thread-local storage for the loader: the plug-in itself never stores a
// block there, so there is no index to allocate at load and nothing to release when a thread ends.
// The per-thread result codes and error texts live in their own holders (globals.cpp), which free
// every value when the library is unloaded.
#include <cstdint>
#include <new>

#include "pelmora/engine.h"

#define PELMORA_EXPORT extern "C" __attribute__((visibility("default")))

// The argument is ignored; callers pass 0.
PELMORA_EXPORT IEngine* GetClassObject(intptr_t /*reserved*/) {
  return new (std::nothrow) CEngine();
}

PELMORA_EXPORT void ReleaseClassObject(IEngine* engine) {
  // Every factory handed out is a CEngine; it is deleted through that type.
  delete static_cast<CEngine*>(engine);
}
