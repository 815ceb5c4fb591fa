#include "velqor/store/goods_file.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <new>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "velqor/foundation/csv.h"
#include "velqor/foundation/csv_parser.h"
#include "velqor/foundation/csv_whole.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/foundation/text_convert.h"
#include "velqor/foundation/text_files.h"
#include "velqor/foundation/typed_value.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/tb_table_files.h"

namespace {

std::atomic<IGoodsFilesHost*> registeredHost{nullptr};

bool IsDecimalId(tstring_view id) {
  if (id.empty()) return false;
  for (const char16_t c : id)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// "<data>/<owner>/<folder>/<id><extension>", or nothing for names that cannot stand there.
std::optional<tstring> RecordPath(tstring_view owner, tstring_view id, tstring_view folder, tstring_view extension) {
  if (owner.empty() || !IsDecimalId(id)) return std::nullopt;
  const tstring data = DataFolder();
  if (data.empty()) return std::nullopt;
  const std::optional<tstring> account = platform::JoinPath(data, owner);
  if (!account) return std::nullopt;
  return FormatPath(u"%s/%s/%s%s", *account, folder, id, extension);
}

std::optional<tstring> GoodsPathFor(tstring_view owner, tstring_view id) {
  return RecordPath(owner, id, u"Goods", u".csv");
}
std::optional<tstring> DescPathFor(tstring_view owner, tstring_view id) {
  return RecordPath(owner, id, u"desc", u".html");
}

enum class Move { kMoved, kNothingToMove, kFailed };

// Puts the file of the old name in place of any file of the new name. Without a file of the old
// name, a file of the new name is deleted all the same: the new name is the record's alone.
Move MoveReplacing(const std::optional<tstring>& from, const tstring& to) {
  if (from && std::rename(NativePath(*from).c_str(), NativePath(to).c_str()) == 0) return Move::kMoved;
  if (from && errno != ENOENT) return Move::kFailed;
  return DeleteTbFile(to) ? Move::kNothingToMove : Move::kFailed;
}

// The record's content under the new id first, over its old goods file (the one atomic step after
// which the record has its new id on disk), then the description and the goods file to the new
// names. A failure writes the content back under the old id and puts back what moved. The record
// is only read: the content under the new id is written from a copy, so no other reader of the
// record ever sees it without an id or with one it does not have yet.
bool MoveWithContent(tag_TbGoods& record, const tag_PageLvColumnSet& keys, tstring_view oldId, const tstring& oldGoods,
                     const tstring& newGoods, const std::optional<tstring>& oldDesc, const tstring& newDesc,
                     tstring_view newId) {
  const auto underId = [&record](tstring_view id) {
    tag_TbGoods copy = record;
    copy.num_iid = tstring(id);
    return copy;
  };
  {
    tag_TbGoods moved = underId(newId);
    if (!WriteGoodsCsv(keys, oldGoods, moved)) return false;
  }
  const auto putBack = [&] {
    const int error = errno;
    tag_TbGoods back = underId(oldId);
    WriteGoodsCsv(keys, oldGoods, back);
    errno = error;
  };
  const Move desc = MoveReplacing(oldDesc, newDesc);
  if (desc == Move::kFailed) {
    putBack();
    return false;
  }
  if (std::rename(NativePath(oldGoods).c_str(), NativePath(newGoods).c_str()) != 0) {
    if (desc == Move::kMoved) std::rename(NativePath(newDesc).c_str(), NativePath(*oldDesc).c_str());
    putBack();
    return false;
  }
  return true;
}

// The files of the record from `oldId` to `newId`; false (errno telling why) when the disk
// refused.
bool MoveRecordFiles(tag_TbGoods& record, const tag_PageLvColumnSet* keys, tstring_view oldId,
                     const tstring& newGoods, const tstring& newDesc, tstring_view newId) {
  const std::optional<tstring> oldGoods = GoodsPathFor(record.owner, oldId);
  const std::optional<tstring> oldDesc = DescPathFor(record.owner, oldId);
  // No write of the old names may land after they moved, nor one of the new names after the move.
  if (IGoodsFilesHost* host = GoodsFilesHost()) {
    std::vector<tstring> paths{newGoods, newDesc};
    for (const std::optional<tstring>& old : {oldGoods, oldDesc})
      if (old) paths.push_back(*old);
    host->ForgetRecordFiles(paths);
  }
  if (keys && !keys->columns.empty() && oldGoods) {
    if (!MoveWithContent(record, *keys, oldId, *oldGoods, newGoods, oldDesc, newDesc, newId)) return false;
  } else {
    const Move goods = MoveReplacing(oldGoods, newGoods);
    if (goods == Move::kFailed) return false;
    if (MoveReplacing(oldDesc, newDesc) == Move::kFailed) {
      const int error = errno;
      if (goods == Move::kMoved) std::rename(NativePath(newGoods).c_str(), NativePath(*oldGoods).c_str());
      errno = error;
      return false;
    }
  }
  // The record's files are under the item's id now: nothing is left to look for by what its add
  // sent.
  if (const std::optional<tstring> sent = AddSentPathFor(record.owner, oldId)) DeleteTbFile(*sent);
  return true;
}

void AddRow(CCsvBuilder& table, tstring_view key, const tag_GoodsValue& value, int& rows) {
  const tstring text = TypedValueToCompactText(value);
  if (text.empty()) return;
  CCsvBuilder::Row& row = table.AddRow();
  row[0] = table.StoreText(key);
  row[1] = table.StoreText(text);
  ++rows;
}

// The field id of a goods file's key at a row. Goods files list their keys in one order, so a row's
// key is mostly the one that row had in the file this thread read last: compared, not looked up.
int FieldIdAtRow(size_t row, tstring_view key) {
  struct RowKey {
    tstring key;
    int id = 0;
  };
  thread_local std::vector<RowKey> lastFile;
  if (row < lastFile.size() && lastFile[row].key == key) return lastFile[row].id;
  const int id = FindGoodsFieldId(key);
  if (row >= lastFile.size()) lastFile.resize(row + 1);
  lastFile[row] = RowKey{tstring(key), id};
  return id;
}

// The record of a parsed goods file; null without the columns "nameK" and "valueK".
std::unique_ptr<tag_TbGoods> ReadGoodsTable(const CCsvParser& cells) {
  try {
    const int keyColumn = FindCsvColumn(cells, u"nameK");
    const int valueColumn = FindCsvColumn(cells, u"valueK");
    if (keyColumn < 0 || valueColumn < 0) return nullptr;
    auto record = std::make_unique<tag_TbGoods>();
    for (int row = 0; row < cells.RowCount() - 1; ++row) {
      const int id = FieldIdAtRow(size_t(row), cells.Cell(row, keyColumn).value_or(tstring_view()));
      if (id != 0) SetGoodsField(id, cells.Cell(row, valueColumn).value_or(tstring_view()), *record);
    }
    return record;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The file written with the bytes, or deleted without any.
bool WriteOrDelete(tstring_view path, std::optional<std::string_view> bytes) {
  return bytes ? WriteWholeFile(path, *bytes) : DeleteTbFile(path);
}

// One of a record's files, through the host's ordered writes when there is one.
bool WriteRecordFileOrdered(tstring_view path, const std::optional<std::string>& bytes) {
  const std::optional<std::string_view> view = bytes ? std::optional<std::string_view>(*bytes) : std::nullopt;
  if (IGoodsFilesHost* host = GoodsFilesHost()) return host->WriteRecordFile(path, view);
  return WriteOrDelete(path, view);
}

}  // namespace

bool IGoodsFilesHost::WriteRecordFile(tstring_view path, std::optional<std::string_view> bytes) {
  return WriteOrDelete(path, bytes);
}

void IGoodsFilesHost::DeleteRecordFiles(const std::vector<tstring>& paths) {
  for (const tstring& path : paths) WriteRecordFile(path, std::nullopt);
}

void SetGoodsFilesHost(IGoodsFilesHost* host) { registeredHost.store(host); }
IGoodsFilesHost* GoodsFilesHost() { return registeredHost.load(); }

std::optional<tstring> GoodsFilePath(const tag_TbGoods& record) { return GoodsPathFor(record.owner, record.num_iid); }
std::optional<tstring> GoodsDescPath(const tag_TbGoods& record) { return DescPathFor(record.owner, record.num_iid); }
std::optional<tstring> GoodsDescPathFor(tstring_view owner, tstring_view id) { return DescPathFor(owner, id); }
std::optional<tstring> AddSentPathFor(tstring_view owner, tstring_view id) {
  return RecordPath(owner, id, u"AddSent", u".csv");
}

std::optional<std::string> GoodsCsvBytes(const tag_PageLvColumnSet& keys, tag_TbGoods& record) {
  // A goods file is small: a few kilobytes of text.
  CCsvBuilder table(2, 1024, 4096);
  table.SetHeader(0, u"nameK", true);
  table.SetHeader(1, u"valueK", true);
  int rows = 0;
  tag_GoodsValue flags;
  flags.kind = tag_GoodsValue::kNumber;
  flags.number = record.s_flags;
  AddRow(table, u"s_flags", flags, rows);
  for (const tag_PageLvColumn& column : keys.columns) {
    if (column.fieldId == kFieldDesc) continue;  // the description has its own file
    tag_GoodsValue value;
    if (GetGoodsField(column.fieldId, record, value)) AddRow(table, column.key, value, rows);
  }
  if (rows == 0) return std::nullopt;
  return table.RenderAnsi();
}

bool WriteGoodsCsv(const tag_PageLvColumnSet& keys, tstring_view path, tag_TbGoods& record) {
  return WriteRecordFileOrdered(path, GoodsCsvBytes(keys, record));
}

bool SaveGoods(tag_TbGoods& record, const tag_PageLvColumnSet& keys) {
  if (!FinishPendingMove(record, keys)) return false;
  const std::optional<tstring> path = GoodsFilePath(record);
  return path && WriteGoodsCsv(keys, *path, record);
}

std::unique_ptr<tag_TbGoods> LoadGoodsCsv(tstring_view path) {
  std::optional<std::string> bytes;
  try {
    bytes = platform::ReadWholeFile(NativePath(path));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return bytes ? ParseGoodsCsv(*bytes, path) : nullptr;
}

std::unique_ptr<tag_TbGoods> ParseGoodsCsv(std::string_view bytes, tstring_view path) {
  // One reader a thread, used again for each file: its buffers keep their size, so reading many
  // goods files makes no allocation for their cells. One kept after a big file is let go.
  constexpr size_t kLargestKept = 64 * 1024;
  thread_local std::unique_ptr<CCsvParser> cells;
  CCsvParser::FileReading reading = CCsvParser::FileReading::kNotParsed;
  std::unique_ptr<tag_TbGoods> record;
  try {
    if (!cells) cells = std::make_unique<CCsvParser>();
    // The writer closes the last value's quote and adds no line break: a file that ends otherwise
    // was cut, and its record would lack every field after the cut.
    reading = cells->ParseWholeCodePage(bytes, CsvEnding::kClosingQuote);
    if (reading == CCsvParser::FileReading::kParsed) record = ReadGoodsTable(*cells);
    if (bytes.size() > kLargestKept) cells.reset();
  } catch (const std::bad_alloc&) {
    cells.reset();
    WriteLogLevel(2, u"CSVParse File %s,内存溢出#2", path);
    return nullptr;
  }
  if (reading == CCsvParser::FileReading::kNotWhole) WriteLogLevel(2, u"goods file %s does not read whole", path);
  return record;
}

const CSharedText& GetGoodsDesc(tag_TbGoods& record) {
  if (record.flags & kGoodsDescLoaded) return record.desc;
  const std::optional<tstring> path = GoodsDescPath(record);
  if (!path) return record.desc;
  platform::ReadFailure why = platform::ReadFailure::kNone;
  std::optional<tstring> text = ReadAnsiTextFile(*path, &why);
  if (!text && why == platform::ReadFailure::kUnreadable) return record.desc;
  record.desc = text ? std::move(*text) : tstring();
  record.flags |= kGoodsDescLoaded;
  return record.desc;
}

bool SaveGoodsDesc(tag_TbGoods& record) {
  if (!(record.flags & kGoodsDescChanged)) return true;
  const std::optional<tstring> path = GoodsDescPath(record);
  if (!path) return false;
  const bool written = WriteRecordFileOrdered(*path, GoodsDescBytes(record));
  if (written) record.flags &= ~kGoodsDescChanged;
  return written;
}

void TakeDescriptionToShow(DescriptionToShow& shown, tstring_view text, size_t longest) {
  if (text.size() > longest) {
    shown.html.clear();
    shown.length = text.size();
    return;
  }
  shown.html = tstring(text);
}

void ReadDescriptionToShow(DescriptionToShow& shown, tstring_view path, size_t longest) {
  constexpr uint64_t kMostBytesPerCharacter = 4;
  struct stat st {};
  if (::stat(NativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (static_cast<uint64_t>(st.st_size) / kMostBytesPerCharacter > longest) {
    shown.fileBytes = static_cast<uint64_t>(st.st_size);
    return;
  }
  if (std::optional<tstring> text = ReadAnsiTextFile(path)) TakeDescriptionToShow(shown, *text, longest);
}

std::optional<std::string> GoodsDescBytes(const tag_TbGoods& record) {
  if (record.desc.empty()) return std::nullopt;
  std::string bytes = ToMultiChars(record.desc);
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

GoodsFilesMove RenameGoodsFiles(tag_TbGoods& record, tstring_view newId) {
  const tstring oldId = record.filedId.empty() ? record.num_iid : record.filedId;
  if (record.owner.empty() || oldId.empty()) return GoodsFilesMove::kMoved;
  const std::optional<tstring> newGoods = GoodsPathFor(record.owner, newId);
  const std::optional<tstring> newDesc = DescPathFor(record.owner, newId);
  if (!newGoods || !newDesc) return GoodsFilesMove::kRefused;
  IGoodsFilesHost* host = GoodsFilesHost();
  if (host && host->IsGoodsIdTaken(record, newId)) return GoodsFilesMove::kRefused;
  const bool moved = MoveRecordFiles(record, host ? host->GoodsKeys() : nullptr, oldId, *newGoods, *newDesc, newId);
  // The index follows the record, which takes the id whether its files could move or not.
  if (host && !platform::EqualsNoCaseAscii(record.num_iid, newId)) host->RenamePictureGoods(record.num_iid, newId);
  if (!moved) {
    const int error = errno;
    WriteLog(u"the files of goods %s could not move to %s: %s", oldId, newId, GetSystemErrorLogText(error));
    errno = error;
    return GoodsFilesMove::kNotWritten;
  }
  record.filedId.clear();
  return GoodsFilesMove::kMoved;
}

bool FinishPendingMove(tag_TbGoods& record, const tag_PageLvColumnSet& keys) {
  if (record.filedId.empty() || record.owner.empty()) return true;
  if (platform::EqualsNoCaseAscii(record.filedId, record.num_iid)) {
    record.filedId.clear();
    return true;
  }
  const std::optional<tstring> newGoods = GoodsFilePath(record);
  const std::optional<tstring> newDesc = GoodsDescPath(record);
  if (!newGoods || !newDesc) {
    errno = EINVAL;
    return false;
  }
  // The record took its id when it could not move: no other record may have it since, and the
  // callers hold the goods lock that a search of the owner's records would take.
  if (!MoveRecordFiles(record, &keys, record.filedId, *newGoods, *newDesc, record.num_iid)) return false;
  WriteLog(u"goods %s moved to its id %s", record.filedId, record.num_iid);
  record.filedId.clear();
  return true;
}

bool FinishGoodsFileMove(const tag_TbGoods& record, tstring_view fileId) {
  if (record.num_iid == fileId) return true;
  const std::optional<tstring> fromGoods = GoodsPathFor(record.owner, fileId);
  const std::optional<tstring> toGoods = GoodsFilePath(record);
  if (!fromGoods || !toGoods) return true;  // names no move could have made
  const std::optional<tstring> fromDesc = DescPathFor(record.owner, fileId);
  const std::optional<tstring> toDesc = GoodsDescPath(record);
  // A goods file of the new name is another record's: it is not replaced.
  struct stat existing {};
  if (::stat(NativePath(*toGoods).c_str(), &existing) == 0 || errno != ENOENT) return false;
  // The description may have moved already; one under the new name is the record's.
  if (fromDesc && toDesc && ::stat(NativePath(*toDesc).c_str(), &existing) != 0 && errno == ENOENT &&
      std::rename(NativePath(*fromDesc).c_str(), NativePath(*toDesc).c_str()) != 0 && errno != ENOENT)
    return false;
  if (std::rename(NativePath(*fromGoods).c_str(), NativePath(*toGoods).c_str()) != 0) return false;
  WriteLog(u"goods file %s names goods %s: its move is finished", fileId, record.num_iid);
  return true;
}

bool IsGoodsFileName(tstring_view name) {
  constexpr tstring_view kExtension = u".csv";
  return name.size() > kExtension.size() &&
         platform::EqualsNoCaseAscii(name.substr(name.size() - kExtension.size()), kExtension);
}

bool IsSetAsideGoodsFileName(tstring_view name) { return name.ends_with(kSetAsideExtension); }

void DeleteGoods(std::unique_ptr<tag_TbGoods> record) {
  std::vector<std::unique_ptr<tag_TbGoods>> records;
  records.push_back(std::move(record));
  DeleteGoods(std::move(records));
}

void DeleteGoods(std::vector<std::unique_ptr<tag_TbGoods>> records) {
  std::erase_if(records, [](const std::unique_ptr<tag_TbGoods>& record) {
    return !record || record->owner.empty() || record->num_iid.empty();
  });
  std::vector<tstring> paths;
  const auto add = [&paths](const std::optional<tstring>& path) {
    if (path) paths.push_back(*path);
  };
  for (const std::unique_ptr<tag_TbGoods>& record : records) {
    add(GoodsFilePath(*record));
    add(GoodsDescPath(*record));
    // What an unanswered add sent goes with the record: nothing is left to look for.
    if (record->s_flags & kGoodsAddSent) add(AddSentPathFor(record->owner, record->num_iid));
    if (!record->filedId.empty()) {
      add(GoodsPathFor(record->owner, record->filedId));
      add(DescPathFor(record->owner, record->filedId));
      add(AddSentPathFor(record->owner, record->filedId));
    }
  }
  // As ordered writes: a queued write of the files cannot bring them back afterwards. Then the
  // picture entries: a crash between the two leaves pictures that no record names (kept), never
  // a record whose pictures are gone.
  IGoodsFilesHost* host = GoodsFilesHost();
  if (host) host->DeleteRecordFiles(paths);
  else for (const tstring& path : paths) WriteOrDelete(path, std::nullopt);
  if (!host || records.empty()) return;
  std::vector<tstring_view> keys;
  keys.reserve(records.size());
  for (const std::unique_ptr<tag_TbGoods>& record : records) keys.push_back(record->num_iid);
  host->RemovePictureGoods(keys);
}
