#include "velqor/store/exchange_import.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/format.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/md5_file.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/foundation/text_fields.h"
#include "velqor/store/exchange_format.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_ids.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/goods_lists.h"

namespace {

// A template column found in the file.
struct UsedColumn {
  int fieldId;
  int fileColumn;
};

tstring_view CellAt(const CTbCsvParser& file, int row, int column) {
  return file.Cell(row, column).value_or(tstring_view());
}

// The first `count` template columns with a header and a field, each at the first file column of
// the same header (letter case not counting); columns the file lacks are left out.
std::vector<UsedColumn> MatchColumns(const tag_TbCsvTable& table, const CTbCsvParser& file, int count) {
  std::vector<UsedColumn> used;
  for (int t = 0; t < count; ++t) {
    const tag_TbCsvItem& item = table.items[t];
    if (item.header.empty() || item.fieldId == 0) continue;
    for (int f = 0; f < file.ColumnCount(); ++f) {
      if (platform::EqualsNoCaseAscii(CellAt(file, -1, f), item.header)) {
        used.push_back({item.fieldId, f});
        break;
      }
    }
  }
  return used;
}

// Where the pictures of the file's rows are looked for, and whether their absence was told.
class PictureSources {
 public:
  explicit PictureSources(tstring_view file)
      : beside_(PictureFolderBeside(file)), top_(TopImagesFolder(file)) {}

  // The ".tbi" file of a local id: beside the exchange file, else in the top "images" folder.
  std::optional<tstring> Find(tstring_view localId) const {
    for (const std::optional<tstring>& folder : {beside_, top_}) {
      if (!folder) continue;
      const std::optional<tstring> path = platform::JoinPath(*folder, tstring(localId) + u".tbi");
      std::error_code error;
      if (path && std::filesystem::is_regular_file(NativePath(*path), error)) return path;
    }
    return std::nullopt;
  }
  // True the first time only.
  bool FirstMiss() { return !std::exchange(missTold_, true); }

 private:
  std::optional<tstring> beside_;
  std::optional<tstring> top_;
  bool missTold_ = false;
};

// The picture's id in the store: the file's own id when it is one, else the digest of the picture,
// so that no text of the file names a file of the store.
std::optional<tstring> StorePictureId(tstring_view localId, tstring_view picture) {
  if (IsPictureId(localId)) return tstring(localId);
  const std::optional<Md5Digest> digest = Md5File(picture);
  if (!digest) return std::nullopt;
  return DigestToHex(digest->data(), false);
}

}  // namespace

void CTbImportCsv::Run(IWait& wait, platform::Event& stop) {
  imported_ = 0;
  result_.clear();
  tag_TbUser* account = accounts_.Current();
  if (!account) {
    wait.MessageBox(kNoAccount, u"", kMbOk | kMbIconInformation);
    return;
  }

  const std::unique_ptr<CTbCsvParser> file = ReadImportFile(file_);
  if (!file) {
    wait.MessageBox(kNotCsv, u"", kMbOk);
    return;
  }
  const int rows = file->RowCount() - 1;
  if (rows <= 0) {
    wait.MessageBox(kNoRecords, u"", kMbOk);
    return;
  }
  const int fileColumns = file->ColumnCount();
  const int templateColumns = int(table_.items.size());
  if (fileColumns != templateColumns) {
    if (fileColumns < kFewestColumns) {
      wait.MessageBox(kTooFewColumns, u"", kMbOk);
      return;
    }
    if (wait.MessageBox(platform::Format(kColumnsDiffer, fileColumns, templateColumns), u"", kMbYesNo) != kIdYes)
      return;
  }
  const std::vector<UsedColumn> columns = MatchColumns(table_, *file, std::min(fileColumns, templateColumns));

  if (showLocalGoods_) showLocalGoods_();
  wait.SetRange(0, rows, true);
  CGoodsStore::AccountGoods goods(store_, *account);
  PictureSources sources(file_);
  bool stopped = false;
  for (int row = 0; row < rows; ++row) {
    if (stop.IsSet()) {
      stopped = true;
      break;
    }
    auto record = std::make_unique<tag_TbGoods>();
    tstring pictureCell;
    bool hasState = false;
    for (const UsedColumn& column : columns) {
      const tstring_view cell = CellAt(*file, row, column.fileColumn);
      if (column.fieldId == kFieldItemImgs) {
        pictureCell = cell;
        continue;
      }
      SetGoodsField(column.fieldId, ImportCellText(column.fieldId, cell), *record);
      if (column.fieldId == kFieldFlagTaobao) hasState = true;
    }
    if (!hasState) record->uploadState = 1;
    if (record->type.empty()) record->type = u"fixed";
    if (record->approve_status.empty()) record->approve_status = u"onsale";
    if (record->freight_payer.empty()) record->freight_payer = u"buyer";
    if (record->stuff_status.empty()) record->stuff_status = u"new";
    if (!record->desc.empty()) record->flags |= kGoodsDescLoaded | kGoodsDescChanged;

    record->changeStamp = ProgramClockNow();
    record->numIidNumber = NewGoodsId(record->changeStamp, &goods);
    record->num_iid = platform::Format(u"%lld", record->numIidNumber);

    int itemPosition = 0, propertyPosition = 0;
    for (const tag_GoodsPropImg& element : ParsePropImgs(pictureCell)) {
      const std::optional<tstring> picture = sources.Find(element.localId);
      if (!picture) {
        if (sources.FirstMiss()) wait.MessageBox(kNoPictureFolder, u"", kMbOk);
        continue;
      }
      const std::optional<tstring> id = StorePictureId(element.localId, *picture);
      if (!id || !pictures_.AddPicture(record->num_iid, *id)) continue;
      CopyPictureIntoStore(*picture, *id);
      if (element.id != 0) {
        AddGoodsPropImg(*record, element.url, 0, propertyPosition++, *id, element.properties);
      } else {
        AddGoodsItemImg(*record, *id, 0, itemPosition, itemPosition == 0 ? tstring_view() : element.url);
        ++itemPosition;
      }
    }

    record->owner = account->name;
    const tstring title = record->title;
    goods.CountNewGoods(*record);
    if (goods.AddGoods(std::move(record))) ++imported_;
    wait.SetPos(row + 1);
    wait.SetText(platform::Format(u"“%s”导入成功", title));
  }
  // Told once the wait dialog is gone (RunCsvImport), not over it.
  result_ = platform::Format(stopped ? kImportCancelled : kImported, imported_);
}
