#pragma once
// The job that fetches a picture of the shop's picture space into a new temporary ".jpg" file,
// for a picture strip's slot. It runs under a wait dialog, so a slow picture server neither
// freezes the window nor keeps the user from cancelling.
#include <optional>

#include "shared/tstring.h"
#include "velqor/foundation/wait.h"

class CSpacePictureDownload final : public CWaitObject {
 public:
  explicit CSpacePictureDownload(tstring address) : address_(std::move(address)) {}

  void Run(IWait& wait, platform::Event& stop) override;

  // The downloaded file; nothing when the download failed or was cancelled.
  const std::optional<tstring>& File() const { return file_; }

 private:
  tstring address_;
  std::optional<tstring> file_;
};

// A new temporary file name whose extension is ".jpg"; nothing before the folders are set up.
std::optional<tstring> NewTempJpegName();
