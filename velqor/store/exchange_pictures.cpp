/*
 * Copies pictures from the store into a folder. CopyStorePicture finds a picture id's store file,
 * reads it whole and writes it under the folder in one atomic write. CTbImageExport::Run copies
 * the item pictures of each held record this way and counts each copy as done or not done.
 */
#include "velqor/store/exchange_pictures.h"

#include <optional>
#include <string>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "velqor/foundation/folders.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/picture_store.h"
#include "velqor/store/upload_hold.h"

// Gives false when no store path exists for the id, the target name cannot be joined, the source
// cannot be read, or the write fails. Only the last case leaves a partial attempt behind.
bool CopyStorePicture(tstring_view id, tstring_view folder, tstring_view extension) {
  const std::optional<tstring> source = PictureFilePath(id);
  if (!source) return false;
  const std::optional<tstring> target = platform::JoinPath(folder, tstring(id) + tstring(extension));
  if (!target) return false;
  const std::optional<std::string> bytes = platform::ReadWholeFile(NativePath(*source));
  return bytes && platform::WriteFileAtomic(NativePath(*target), *bytes);
}

void CTbImageExport::Run(IWait& wait, platform::Event& stop) {
  // Held while read: an upload ending would change them, and fill their picture lists, under the job.
  const CUploadHold hold(account_, std::vector<const tag_TbGoods*>(records_.begin(), records_.end()), &stop);
  // Without the hold nothing is copied, and both counts stay 0.
  if (!hold.Held()) return;
  // The range is one longer than the record count. With 3 records it is 0 to 4, and the position
  // reaches 3 at the last record.
  wait.SetRange(0, int(records_.size()) + 1, true);
  for (size_t i = 0; i < records_.size() && !stop.IsSet(); ++i) {
    wait.SetPos(int(i) + 1);
    // The stop is checked only between records. Once a record's pictures have started, all of them
    // are tried.
    for (const tag_GoodsImg& picture : GoodsItemImgs(*records_[i]))
      ++(CopyStorePicture(picture.localId, folder_, u".jpg") ? copied_ : notCopied_);
  }
}
