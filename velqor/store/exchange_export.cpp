/*
 * Writes selected goods records to the exchange file. CTbOutCsv::Run sets up one builder column
 * per template item, holds the records, prepares the picture folder, and then fills one row per
 * record. The rows are rendered with TAB separators and written atomically through
 * ExchangeFileBytes. The steps run in that order, so a failure of memory or of the hold leaves no
 * folder behind. Every later early return removes a folder this run created. Progress runs from 1
 * for the setup step to records + 1 for the last record.
 */
#include "velqor/store/exchange_export.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <new>
#include <utility>
#include <optional>

#include "platform/atomic_file.h"
#include "platform/format.h"
#include "velqor/foundation/csv.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/store/exchange_format.h"
#include "velqor/store/exchange_pictures.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/upload_hold.h"

namespace {

constexpr char16_t kExchangePictureExtension[] = u".tbi";

// The cell of the record's item pictures followed by its property pictures, each picture copied
// into `pictureFolder` (when there is one) as "<local id>.tbi".
tstring PictureCell(tag_TbGoods& record, const std::optional<tstring>& pictureFolder) {
  const GoodsImgList& items = GoodsItemImgs(record);
  const GoodsPropImgList& properties = GoodsPropImgs(record);
  if (pictureFolder) {
    // Copies are made for every picture of the record, one copy per local id, before its cell text
    // is built.
    for (const tag_GoodsImg& picture : items) CopyStorePicture(picture.localId, *pictureFolder, kExchangePictureExtension);
    for (const tag_GoodsPropImg& picture : properties)
      CopyStorePicture(picture.localId, *pictureFolder, kExchangePictureExtension);
  }
  // The item pictures' text comes first, followed by the property pictures' text, in one cell.
  return FormatItemImgs(items, true) + FormatPropImgs(properties, true);
}

}  // namespace

void CTbOutCsv::Run(IWait& wait, platform::Event& stop) {
  // Reset first, so a rerun that stops or fails never reports an earlier write.
  written_ = false;
  const int columns = int(table_.items.size());
  // With 3 records the range is 0 to 4: position 1 is this setup step, and records 0 to 2 take
  // positions 2 to 4.
  wait.SetRange(0, int(records_.size()) + 1, true);
  wait.SetText(u"正在申请内存……");
  wait.SetPos(1);
  std::unique_ptr<tag_CSVNode> table;
  try {
    // On a failed allocation nothing has been held or created yet, so returning here leaves
    // nothing to undo.
    table = NewCsvBuilderNode(-1, -1, columns);
  } catch (const std::bad_alloc&) {
    wait.SetText(u"内存溢出！");
    return;
  }
  CCsvBuilder* builder = table->builder.get();
  // Starts as the template says, and may be turned on per column below.
  std::vector<bool> quoted(columns);
  for (int c = 0; c < columns; ++c) {
    quoted[c] = table_.items[c].quoted != 0;
    builder->SetHeader(c, table_.items[c].header, quoted[c]);
  }

  // Held while read: an upload ending, or the window, would change them under the job.
  const CUploadHold hold(account_, std::vector<const tag_TbGoods*>(records_.begin(), records_.end()), &stop);
  // Returns before the picture folder is looked at, so no folder is made.
  if (!hold.Held()) return;

  const std::optional<tstring> pictureFolder = PictureFolderBeside(file_);
  // A picture folder this export makes goes again, with the copies in it, when the file is not
  // written: a failed or stopped export leaves nothing behind.
  std::error_code ignored;
  // Checked before CreateFolderPath, because checking afterwards would always find the folder and
  // never remove it.
  const bool makesFolder = pictureFolder && !std::filesystem::exists(NativePath(*pictureFolder), ignored);
  if (pictureFolder) CreateFolderPath(*pictureFolder);
  const auto dropMadeFolder = [&] {
    // The error_code overload keeps a failed removal from throwing; the failure is ignored.
    if (makesFolder) std::filesystem::remove_all(NativePath(*pictureFolder), ignored);
  };

  for (size_t r = 0; r < records_.size(); ++r) {
    // Checked once per record, so a stop waits for the current record's pictures to be copied.
    if (stop.IsSet()) {
      dropMadeFolder();
      return;
    }
    tag_TbGoods& record = *records_[r];
    // Record r takes position r + 2, after the setup step's position 1.
    wait.SetPos(int(r) + 2);
    wait.SetText(platform::Format(u"正在添加 %s", record.title));
    CCsvBuilder::Row& row = builder->AddRow();
    bool propsDone = false, skusDone = false, picturesDone = false;
    for (int c = 0; c < columns; ++c) {
      const int fieldId = table_.items[c].fieldId;
      tstring cell;
      if (fieldId == kFieldProps) {
        // `std::exchange` returns the old flag, so only the first template column of this field
        // builds the cell, and later ones stay blank.
        if (std::exchange(propsDone, true)) continue;
        cell = GetPropsWithSkus(record);
      } else if (fieldId == kFieldSkus) {
        if (std::exchange(skusDone, true)) continue;
        cell = FormatSkus(GoodsSkus(record), true);
      } else if (fieldId == kFieldItemImgs) {
        if (std::exchange(picturesDone, true)) continue;
        cell = PictureCell(record, pictureFolder);
      } else {
        tag_GoodsValue value;
        // A column without a field, or one the record gives no value for, is left blank.
        if (fieldId == 0 || !GetGoodsField(fieldId, record, value)) continue;
        cell = ExportCellText(fieldId, value);
      }
      // Empty cells are not stored, so that cell of the row keeps whatever the builder gave it.
      if (cell.empty()) continue;
      // An unquoted cell with a separator, line break or quote would not read back as written.
      if (!quoted[c] && CellNeedsQuotes(cell)) {
        // Once turned on, the flag stays on for later rows, so the header is set again only once
        // per column.
        quoted[c] = true;
        builder->SetHeader(c, table_.items[c].header, true);
      }
      row[c] = builder->StoreText(cell);
    }
  }

  const tstring text = builder->Render(u'\t');
  // No text means nothing is written, and a folder made by this run goes again.
  if (text.empty()) {
    dropMadeFolder();
    return;
  }
  // Cleared so that a leftover errno is not reported as this write's reason; EIO is used when the
  // write sets none.
  errno = 0;
  if (!platform::WriteFileAtomic(NativePath(file_), ExchangeFileBytes(text))) {
    const tstring reason = GetSystemErrorText(errno != 0 ? errno : EIO);
    dropMadeFolder();
    WriteLogLevel(1, u"导出文件 %s 写入失败：%s", file_, reason);
    wait.MessageBox(platform::Format(u"文件 %s 写入失败：%s", file_, reason), u"提示", kMbOk | kMbIconError);
    return;
  }
  // Set only after the atomic write has succeeded.
  written_ = true;
}
