/*
 * Builds a fresh temporary name ending in ".jpg", downloads the address into it, and keeps the
 * name only when the download succeeds.
 */
#include "velqor/ui/editor/space_picture_download.h"

#include "velqor/foundation/folders.h"
#include "velqor/store/http_download.h"

std::optional<tstring> NewTempJpegName() {
  std::optional<tstring> name = NewTempFileName();
  if (!name) return std::nullopt;
  const size_t slash = name->rfind(u'/');
  const size_t dot = name->rfind(u'.');
  // The extension is cut only when the dot comes after the last slash, so "/tmp/a.b/file" keeps
  // its name whole.
  if (dot != tstring::npos && (slash == tstring::npos || dot > slash)) name->erase(dot);
  *name += u".jpg";
  return name;
}

void CSpacePictureDownload::Run(IWait&, platform::Event& stop) {
  const std::optional<tstring> file = NewTempJpegName();
  // Passing stop lets the wait dialog's cancel end the download; a failed or cancelled download
  // leaves file_ empty.
  if (file && HttpDownload(address_, &stop, *file)) file_ = file;
}
