#pragma once
// Jorlith, the image library outside the program: "libjorlith.so" in the program folder, loaded
// at start-up when it is there. Its four entry points are bound by name on first use; a missing
// library or entry point gives every caller null (no check-code picture, no thumbnails) and one
// log line per missing entry point, and the program goes on without it.
//
// The bindings take no lock: they are atomic values, so two threads binding at the same moment
// at worst look the same entry point up twice. Load and unload happen at start-up and exit, while
// no other thread calls into the library.
#include <cstddef>
#include <memory>

#include "jorlith/jorlith.h"
#include "shared/tstring.h"

// A bitmap that Jorlith handed over: the caller owns it.
struct JorlithBitmapRelease {
  void operator()(JorlithBitmap* bitmap) const;
};
using JorlithBitmapPtr = std::unique_ptr<JorlithBitmap, JorlithBitmapRelease>;

// The library's file name in the program folder.
inline constexpr char16_t kJorlithFileName[] = u"libjorlith.so";

// Unless the library is loaded already, loads it from the folder by absolute path and calls
// JorlithInitModule; when it is missing, writes "Jorlith.dll没有找到" to the log. True when the
// library is loaded afterwards.
bool LoadJorlith(tstring_view folder);
// When loaded: JorlithDeinitModule, then the library is unloaded and every binding forgotten.
void UnloadJorlith();
bool IsJorlithLoaded();

// "LoadImageBuff": the encoded bytes to a bitmap; null without the library or entry point, or
// when the bytes are no picture Jorlith can decode.
JorlithBitmapPtr JorlithLoadImageBuff(const void* data, size_t length);
// "LoadImageFile": the file to a bitmap; null as above.
JorlithBitmapPtr JorlithLoadImageFile(tstring_view path);
// "InitModule" with 0 and null; LoadJorlith calls it right after loading.
void JorlithInitModule();
// "DeinitModule"; UnloadJorlith calls it right before unloading.
void JorlithDeinitModule();
