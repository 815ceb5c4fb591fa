#include "velqor/store/backup_restore.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "velqor/foundation/folders.h"
#include "velqor/foundation/text_files.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_lists.h"

namespace {

constexpr char16_t kRestoreTitle[] = u"请选择备份的数据文件：";

// One record frame: the id and, when `goods` and `desc` are given, the two blocks' data.
bool ReadFrame(CBackupFileReader& file, BackupReadBuffers& buffers, int64_t& id, std::string* goods, std::string* desc) {
  const auto into = [](std::string* target) -> std::function<void(std::string_view)> {
    if (!target) return {};
    target->clear();
    return [target](std::string_view piece) { target->append(piece); };
  };
  uint32_t tag = 0;
  if (!file.ReadU32(tag) || tag != kBackupFrameStartTag) return false;
  if (!file.ReadI64(id)) return false;
  if (!ReadBackupBlock(file, kBackupGoodsTag, buffers, into(goods), kBackupMaxRecordFileBytes)) return false;
  if (!ReadBackupBlock(file, kBackupDescTag, buffers, into(desc), kBackupMaxRecordFileBytes)) return false;
  return file.ReadU32(tag) && tag == kBackupFrameEndTag;
}

// True when the file is gone afterwards, also when there was none.
bool RemoveFile(tstring_view path) { return ::unlink(NativePath(path).c_str()) == 0 || errno == ENOENT; }

}  // namespace

CTbRestore::CTbRestore(CAccountStore& accounts, CGoodsStore& store, int mode)
    : accounts_(accounts), store_(store), mode_(mode) {}

void CTbRestore::Run(IWait& wait, platform::Event& stop) {
  tag_TbUser* account = accounts_.Current();
  if (!account) {
    outcome_ = Outcome::kNoAccount;
    return;
  }
  CBackupFileReader file;
  if (!file.Open(file_)) {
    outcome_ = Outcome::kCannotOpen;
    return;
  }
  const std::unique_ptr<CBackupParser> header = ReadBackupHeader(file, buffers_);
  if (!header) {
    outcome_ = Outcome::kRefused;
    return;
  }
  const uint64_t firstFrame = file.Position();
  const Outcome checked = CheckFrames(file, header->total, stop);
  if (checked != Outcome::kRestored) {
    outcome_ = checked;
    return;
  }

  const int total = int(header->total);
  wait.SetRange(0, total, true);
  CreateUserFolders(account->name);
  if (!file.Seek(firstFrame)) {
    outcome_ = Outcome::kIncomplete;
    return;
  }
  Outcome outcome = Outcome::kRestored;
  std::string goods;
  std::string desc;
  for (int i = 0; i < total; ++i) {
    if (stop.IsSet()) {
      outcome_ = Outcome::kStopped;
      return;
    }
    int64_t id = 0;
    if (!ReadFrame(file, buffers_, id, &goods, &desc)) {
      outcome_ = Outcome::kIncomplete;
      return;
    }
    switch (RestoreRecord(*account, id, goods, desc)) {
      case FrameResult::kRestored: ++restored_; break;
      case FrameResult::kSkipped: ++skipped_; break;
      case FrameResult::kFailed: outcome = Outcome::kIncomplete; break;
    }
    wait.SetPos(i + 1);
  }
  outcome_ = outcome;
}

CTbRestore::Outcome CTbRestore::CheckFrames(CBackupFileReader& file, int64_t total, platform::Event& stop) {
  for (int64_t i = 0; i < total; ++i) {
    if (stop.IsSet()) return Outcome::kStopped;
    int64_t id = 0;
    if (!ReadFrame(file, buffers_, id, nullptr, nullptr)) return Outcome::kRefused;
  }
  // More frames than the header counts, or anything else after them.
  return file.Remaining() == 0 ? Outcome::kRestored : Outcome::kRefused;
}

CTbRestore::FrameResult CTbRestore::RestoreRecord(tag_TbUser& account, int64_t id, const std::string& goods,
                                                  const std::string& desc) {
  if (goods.empty() || id <= 0) return FrameResult::kSkipped;
  tag_TbGoods* existing = store_.FindUserGoods(&account, id);
  if (existing && mode_ != kRestoreReplaceExisting) return FrameResult::kSkipped;
  // The record took its item's id in place of this local one since the backup: it is on the shop,
  // and a copy under the local id beside it would put the item there twice at its upload.
  if (!existing && CGoodsStore::LeftGoodsNumber(account, id)) return FrameResult::kSkipped;

  std::unique_ptr<tag_TbGoods> record = ParseGoodsCsv(goods, file_);
  if (!record || record->numIidNumber != id) return FrameResult::kSkipped;
  record->owner = account.name;
  const std::optional<tstring> goodsPath = GoodsFilePath(*record);
  const std::optional<tstring> descPath = GoodsDescPath(*record);
  if (!goodsPath || !descPath) return FrameResult::kSkipped;

  // The description first: a record whose description could not be written is not stored.
  const bool descWritten = desc.empty() ? RemoveFile(*descPath) : WriteWholeFile(*descPath, desc);
  if (!descWritten || !WriteWholeFile(*goodsPath, goods)) return FrameResult::kFailed;

  // The index names the record's pictures, so no other key's removal deletes them.
  for (const tstring& pictureId : GetGoodsPicIds(*record)) store_.AddPictureGoods(record->num_iid, pictureId);
  return store_.StoreGoods(existing, std::move(record)) ? FrameResult::kRestored : FrameResult::kFailed;
}

int RunRestore(IFileChooser& chooser, IJobRunner& runner, CTbRestore& job) {
  const std::optional<tstring> chosen = chooser.ChooseOpenFile(kBackupFileFilter, kRestoreTitle);
  if (!chosen) return 2;
  job.SetFileName(WithBackupExtension(*chosen));
  const int result = runner.RunWaitDialog(job);
  if (result == 1 && job.GetOutcome() != CTbRestore::Outcome::kRestored) return 0;
  return result;
}
