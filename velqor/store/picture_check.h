#pragma once
// Whether a file is a picture the shop can take, checked when the seller puts it into a goods
// record: a whole JPEG (its markers in order from the start of the image to its end, a frame of a
// real size before the picture data, the data not cut short) that the image library decodes, when
// the library is there. What is no such picture is refused with the reason, so that nothing is
// stored that shows as an empty slot and that an upload would fail on.
#include <optional>
#include <string_view>

#include "shared/tstring.h"

// Why the bytes are no whole JPEG picture, in Chinese; nothing when they are one. Bytes after the
// end of the image are allowed (some cameras add their own there). A file that stops before its
// picture ends is told as cut short; one that holds the end of its picture but damaged bytes on
// the way there, as damaged.
std::optional<tstring> JpegProblem(std::string_view bytes);
// Why the file is no picture the shop can take, in Chinese: the system's reason when it cannot be
// read, else JpegProblem, else that the image library (when loaded) cannot decode it. Nothing when
// it is one.
std::optional<tstring> PictureFileProblem(tstring_view path);
// The same for a file's bytes already read: JpegProblem, else that the image library (when loaded)
// cannot decode them.
std::optional<tstring> PictureBytesProblem(std::string_view bytes);
