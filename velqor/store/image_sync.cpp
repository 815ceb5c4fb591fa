#include "velqor/store/image_sync.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "platform/ini_file.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/goods_lists.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kPictureExtension[] = u".jpg";

// What the walk needs of one record, copied under its account's goods lock.
struct RecordPictures {
  tstring title;
  tstring key;       // the num_iid text: the record's key in the picture index
  tstring itemImgs;  // the two list texts as a flush would leave them
  tstring propImgs;
};

std::vector<RecordPictures> CopyRecords(tag_TbUser& account) {
  std::vector<RecordPictures> records;
  std::lock_guard<std::mutex> lock(account.goodsLock);
  records.reserve(account.goods.size());
  for (const std::unique_ptr<tag_TbGoods>& goods : account.goods) {
    records.push_back({goods->title, goods->num_iid, CurrentGoodsListText(*goods, kFieldItemImgs),
                       CurrentGoodsListText(*goods, kFieldPropImgs)});
  }
  return records;
}

// The local ids of the item pictures and then of the property pictures, in list order.
std::vector<tstring> UsedPictureIds(const RecordPictures& record) {
  std::vector<tstring> ids;
  for (const tag_GoodsImg& picture : ParseItemImgs(record.itemImgs)) ids.push_back(picture.localId);
  for (const tag_GoodsPropImg& picture : ParsePropImgs(record.propImgs)) ids.push_back(picture.localId);
  return ids;
}

bool RemoveId(PicIdList& ids, tstring_view id) {
  const auto it = std::find_if(ids.begin(), ids.end(), [&](const tstring& held) { return platform::EqualsNoCaseAscii(held, id); });
  if (it == ids.end()) return false;
  ids.erase(it);
  return true;
}

// Takes every entry of the key out of the list and returns their ids together: a record claims
// all of its key's entries, also the repeated ones a rename can leave.
PicIdList TakeKey(PicGoodsList& unclaimed, tstring_view key) {
  PicIdList ids;
  std::erase_if(unclaimed, [&](tag_PicGoods& entry) {
    if (!platform::EqualsNoCaseAscii(entry.key, key)) return false;
    ids.insert(ids.end(), entry.ids.begin(), entry.ids.end());
    return true;
  });
  return ids;
}

// The ids of the picture folder's files named "<picture id>.jpg". Nothing else there (the index
// file, other names) is ever a candidate for deletion.
PicIdList PictureFileIds() {
  PicIdList ids;
  const tstring data = DataFolder();
  if (data.empty()) return ids;
  std::error_code error;
  fs::directory_iterator it(fs::path(NativePath(data + u"/__pictures")), error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code kindError;
    if (!it->is_regular_file(kindError)) continue;
    const tstring name = platform::Utf8ToUtf16(it->path().filename().string());
    const size_t dot = name.find(u'.');
    if (dot == tstring::npos || tstring_view(name).substr(dot) != kPictureExtension) continue;
    const tstring_view id = tstring_view(name).substr(0, dot);
    if (IsPictureId(id)) ids.emplace_back(id);
  }
  return ids;
}

bool NamedByIndex(const PicGoodsList& index, tstring_view id) {
  return std::any_of(index.begin(), index.end(), [&](const tag_PicGoods& entry) {
    return std::any_of(entry.ids.begin(), entry.ids.end(),
                       [&](const tstring& held) { return platform::EqualsNoCaseAscii(held, id); });
  });
}

// The num_iid texts of the account's loaded records; empty for a folder no account loaded.
std::unordered_set<tstring> LoadedIds(CAccountStore& accounts, tstring_view name) {
  std::unordered_set<tstring> ids;
  tag_TbUser* account = accounts.FindTbUser(name);
  if (!account) return ids;
  std::lock_guard<std::mutex> lock(account->goodsLock);
  for (const std::unique_ptr<tag_TbGoods>& goods : account->goods) ids.insert(goods->num_iid);
  return ids;
}

}  // namespace

UnreadGoods FindUnreadGoods(CAccountStore& accounts) {
  UnreadGoods unread;
  const tstring data = DataFolder();
  if (data.empty()) return unread;
  const auto folderFailed = [&](const fs::path& folder, const std::error_code& error) {
    if (!unread.folder.empty()) return;
    unread.folder = platform::Utf8ToUtf16(folder.string());
    unread.reason = GetSystemErrorText(error.value());
  };
  // The files are listed before the records are copied: a record stored meanwhile is then
  // among the records, and a file written meanwhile is not listed.
  struct AccountFiles {
    tstring name;
    std::vector<tstring> files;
  };
  std::vector<AccountFiles> listed;
  std::error_code error;
  const fs::path dataPath(NativePath(data));
  fs::directory_iterator folders(dataPath, error);
  for (; !error && folders != fs::directory_iterator(); folders.increment(error)) {
    std::error_code kindError;
    if (!folders->is_directory(kindError)) continue;
    const tstring name = platform::Utf8ToUtf16(folders->path().filename().string());
    if (name == u"__pictures") continue;
    AccountFiles account{name, {}};
    std::error_code goodsError;
    const fs::path goodsPath = folders->path() / "Goods";
    fs::directory_iterator files(goodsPath, goodsError);
    for (; !goodsError && files != fs::directory_iterator(); files.increment(goodsError)) {
      const tstring file = platform::Utf8ToUtf16(files->path().filename().string());
      if (IsGoodsFileName(file)) account.files.push_back(file);
      if (!IsSetAsideGoodsFileName(file)) continue;
      const std::optional<std::string> bytes = platform::ReadWholeFile(files->path().string());
      if (!bytes) {
        if (unread.files++ == 0) unread.example = name + u"/Goods/" + file;
        continue;
      }
      const PicIdList named = PictureIdsNamedIn(*bytes);
      unread.setAsidePictures.insert(unread.setAsidePictures.end(), named.begin(), named.end());
    }
    // An account without a Goods folder has no goods; any other failure hides its goods.
    if (goodsError && goodsError != std::errc::no_such_file_or_directory) folderFailed(goodsPath, goodsError);
    listed.push_back(std::move(account));
  }
  if (error) folderFailed(dataPath, error);

  for (const AccountFiles& account : listed) {
    const std::unordered_set<tstring> ids = LoadedIds(accounts, account.name);
    for (const tstring& file : account.files) {
      if (ids.count(file.substr(0, file.size() - 4)) != 0) continue;
      if (unread.files++ == 0) unread.example = account.name + u"/Goods/" + file;
    }
  }
  return unread;
}

void CImageSync::OnInit(IWait& wait) {
  if (IWait2* detail = wait.GetWait2()) {
    detail->ShowDetail(true);
    detail->SetDetailText(u"");
  }
  const int accounts = int(accounts_.Users().size());
  wait.SetText(platform::Format(u"找到%d个用户，正在处理……", accounts));
  wait.SetRange(0, accounts, true);
}

void CImageSync::Run(IWait& wait, platform::Event& stop) {
  // A record that could not be read may use any picture: nothing is deleted, and the index stays
  // as it is, until every record reads.
  const UnreadGoods unread = FindUnreadGoods(accounts_);
  if (!unread.folder.empty()) {
    wait.MessageBox(platform::Format(u"无法读取宝贝文件夹“%s”：%s\r\n为免删除仍在使用的图片，本次清理没有删除任何图片。",
                                     unread.folder, unread.reason),
                    u"提示", kMbOk | kMbIconWarning);
    return;
  }
  if (unread.files > 0) {
    wait.MessageBox(platform::Format(u"有%d个宝贝文件无法读取（如“%s”）。\r\n为免删除它们仍在使用的图片，本次清理没有删除任何图片。",
                                     unread.files, unread.example),
                    u"提示", kMbOk | kMbIconWarning);
    return;
  }
  IWait2* detail = wait.GetWait2();
  PicGoodsList unclaimed = pictures_.CopyIndex();
  PicGoodsList toDrop;
  PicGoodsList toAdd;

  const std::vector<tag_TbUser*> accounts = accounts_.Users();
  for (size_t a = 0; a < accounts.size() && !stop.IsSet(); ++a) {
    wait.SetPos(int(a + 1));
    wait.SetText(accounts[a]->name);
    const std::vector<RecordPictures> records = CopyRecords(*accounts[a]);
    if (detail) detail->SetRange2(0, int(records.size()), true);
    for (size_t r = 0; r < records.size() && !stop.IsSet(); ++r) {
      const RecordPictures& record = records[r];
      if (detail) {
        detail->SetDetailText(record.title);
        detail->SetPos2(int(r + 1));
      }
      PicIdList indexed = TakeKey(unclaimed, record.key);
      PicIdList missing;
      for (const tstring& id : UsedPictureIds(record)) {
        if (!RemoveId(indexed, id) && !id.empty()) missing.push_back(id);
      }
      if (!missing.empty()) toAdd.push_back({record.key, std::move(missing)});
      if (!indexed.empty()) toDrop.push_back({record.key, std::move(indexed)});
    }
  }
  // Keys no record claimed: their pictures are no record's.
  for (tag_PicGoods& entry : unclaimed) toDrop.push_back(std::move(entry));

  if (stop.IsSet()) return;
  pictures_.RemoveIds(toDrop);
  pictures_.MergeIndex(toAdd);

  // A fresh copy: a picture another thread added to the index meanwhile is kept.
  PicIdList files = PictureFileIds();
  const PicGoodsList index = pictures_.CopyIndex();
  std::erase_if(files, [&](const tstring& id) {
    return NamedByIndex(index, id) || std::any_of(unread.setAsidePictures.begin(), unread.setAsidePictures.end(),
                                                  [&](const tstring& kept) { return platform::EqualsNoCaseAscii(kept, id); });
  });
  const int deleted = DeletePictureFiles(files);

  const tstring message = deleted > 0 ? platform::Format(u"%d张图片被删除", deleted) : tstring(u"没有图片被删除");
  wait.MessageBox(message, u"提示", kMbOk | kMbIconInformation);
}

int RunImageSync(IJobRunner& runner, CAccountStore& accounts, CPictureStore& pictures) {
  CImageSync job(accounts, pictures);
  return runner.RunWaitDialog2(job);
}
