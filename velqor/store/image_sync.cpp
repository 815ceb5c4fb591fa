#include "velqor/store/image_sync.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/codepage.h"
#include "platform/format.h"
#include "platform/ini_file.h"
#include "velqor/foundation/folders.h"
#include "velqor/store/goods_fields.h"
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

}  // namespace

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
  std::erase_if(files, [&](const tstring& id) { return NamedByIndex(index, id); });
  const int deleted = DeletePictureFiles(files);

  const tstring message = deleted > 0 ? platform::Format(u"%d张图片被删除", deleted) : tstring(u"没有图片被删除");
  wait.MessageBox(message, u"提示", kMbOk | kMbIconInformation);
}

int RunImageSync(IJobRunner& runner, CAccountStore& accounts, CPictureStore& pictures) {
  CImageSync job(accounts, pictures);
  return runner.RunWaitDialog2(job);
}
