#pragma once
// Picture files the editor's controls take from the user: whether a file is there, and its
// picture id (the MD5 of its bytes in 32 lower-case hexadecimal digits), the name the picture
// index stores it under.
#include <optional>
#include <string>
#include <string_view>

#include "shared/tstring.h"

bool IsExistingFile(tstring_view path);
// Nothing when the file is missing or cannot be read; `error` (optional) then holds the system's
// error number of why.
std::optional<tstring> PictureIdOfFile(tstring_view path, int* error = nullptr);
// The file's bytes, for a file that is both named by its digest and checked as a picture, so it is
// read once; nothing as above.
std::optional<std::string> ReadPictureFile(tstring_view path, int* error = nullptr);
// The picture id of bytes read.
tstring PictureIdOfBytes(std::string_view bytes);
