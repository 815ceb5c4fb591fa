// The item properties and property values of a category: their files, the template search and
// the per-category cache.
#include <array>
#include <optional>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/format.h"
#include "velqor/foundation/csv.h"
#include "velqor/foundation/csv_whole.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/text_convert.h"
#include "velqor/foundation/text_files.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/store/tb_table_files.h"

namespace {

using Lock = std::lock_guard<std::mutex>;

constexpr std::array<const char16_t*, 14> kPropertyColumns = {
    u"pid", u"name",           u"must", u"multi", u"key",    u"sale", u"color",
    u"enum", u"input", u"child_template", u"ppid", u"pvid", u"status", u"sort"};
constexpr std::array<const char16_t*, 5> kValueColumns = {u"pid", u"vid", u"name", u"status", u"sort"};

constexpr int kPropertyWriterGrowStep = 1024;
constexpr int kPropertyWriterCapacity = 0x8000;

// The columns of the table by name, or none when one is missing: then one line names the file
// and every missing column.
template <size_t N>
std::optional<std::array<int, N>> FindColumns(const tag_CSVNode& table, const std::array<const char16_t*, N>& names,
                                              tstring_view pattern, tstring_view file) {
  std::array<int, N> columns{};
  tstring missing;
  for (size_t i = 0; i < N; ++i) {
    columns[i] = FindCsvColumn(table, names[i]);
    if (columns[i] < 0) missing += platform::Format(u" %s", names[i]);
  }
  if (missing.empty()) return columns;
  WriteLogMessage(platform::Format(pattern, file) + missing);
  return std::nullopt;
}

int DataRows(const tag_CSVNode& table) { return table.parser->RowCount() - 1; }

// A property or value file as a table whose columns are all there and which reads whole: the
// writer ends every line with CR LF, the last one too, so a file cut anywhere in a line shows.
// Nothing for a missing, unreadable, cut or foreign file.
template <size_t N>
std::optional<std::pair<std::unique_ptr<tag_CSVNode>, std::array<int, N>>> OpenWholeTable(
    tstring_view file, const std::array<const char16_t*, N>& names, tstring_view pattern) {
  const std::optional<std::string> bytes = platform::ReadWholeFile(NativePath(file));
  if (!bytes) return std::nullopt;
  std::unique_ptr<tag_CSVNode> table = ParseCsvBytes(*bytes, file);
  if (!table) return std::nullopt;
  const auto columns = FindColumns(*table, names, pattern, file);
  if (!columns) return std::nullopt;
  if (!IsWholeCsvFile(*bytes, CsvEnding::kLineBreak)) {
    WriteLogMessage(platform::Format(u"%s 不完整，重新获取", file));
    return std::nullopt;
  }
  return std::make_pair(std::move(table), *columns);
}

tstring CellText(const tag_CSVNode& table, int row, int column) {
  return CopyCsvCell(table, row, column).value_or(tstring());
}

size_t StoreNumber(CCsvBuilder& builder, int32_t value) { return builder.StoreText(platform::Format(u"%d", value)); }

template <size_t N>
void SetHeaders(CCsvBuilder& builder, const std::array<const char16_t*, N>& names) {
  for (size_t i = 0; i < N; ++i) {
    const tstring_view name = names[i];
    builder.SetHeader(static_cast<int>(i), name, name == u"name" || name == u"child_template");
  }
}

// The builder's lines with CR LF after the last one too, in the system code page.
bool SaveLines(const CCsvBuilder& builder, tstring_view file) {
  return WriteWholeFile(file, builder.RenderAnsi() + "\r\n");
}

}  // namespace

const tag_TbProperty* FindTbProperty(const tag_TbRes* res, int32_t pid) {
  if (!res) return nullptr;
  for (const tag_TbProperty& property : res->properties)
    if (property.pid == pid) return &property;
  return nullptr;
}

const tag_TbProperty* FindTemplateProperty(const tag_TbProperty* property, const tag_TbRes* res, int* steps) {
  // A chain without a circle meets every property of the table once at most, so following more
  // links than there are properties means it runs in a circle.
  const size_t limit = res ? res->properties.size() : 0;
  size_t followed = 0;
  for (const tag_TbProperty* current = property; current; ++followed) {
    if (!current->child_template.empty()) {
      if (steps) *steps = static_cast<int>(followed);
      return current;
    }
    if (current->ppid == 0 || followed >= limit) break;
    current = FindTbProperty(res, current->ppid);
  }
  if (steps) *steps = 0;
  return nullptr;
}

const tag_TbProperty* FindTbPropertyTemplate(const tag_TbRes* res, int32_t pid, int* steps) {
  const tag_TbProperty* property = FindTbProperty(res, pid);
  if (!property) {
    if (steps) *steps = 0;
    return nullptr;
  }
  return FindTemplateProperty(property, res, steps);
}

std::optional<std::vector<tag_TbProperty>> LoadTbProperties(tstring_view file) {
  const auto opened = OpenWholeTable(file, kPropertyColumns, u"TbProperty %s 解析失败，丢失");
  if (!opened) return std::nullopt;
  const std::unique_ptr<tag_CSVNode>& table = opened->first;
  const auto& c = opened->second;
  std::vector<tag_TbProperty> properties;
  const int rows = DataRows(*table);
  for (int row = 0; row < rows; ++row) {
    tag_TbProperty p;
    p.pid = GetCsvCellInt(*table, row, c[0]);
    p.name = CellText(*table, row, c[1]);
    p.must = GetCsvCellInt(*table, row, c[2]);
    p.multi = GetCsvCellInt(*table, row, c[3]);
    p.key = GetCsvCellInt(*table, row, c[4]);
    p.sale = GetCsvCellInt(*table, row, c[5]);
    p.color = GetCsvCellInt(*table, row, c[6]);
    p.enumerated = GetCsvCellInt(*table, row, c[7]);
    p.input = GetCsvCellInt(*table, row, c[8]);
    p.child_template = CellText(*table, row, c[9]);
    p.ppid = GetCsvCellInt(*table, row, c[10]);
    p.pvid = GetCsvCellInt(*table, row, c[11]);
    p.status = GetCsvCellInt(*table, row, c[12]);
    p.sort = GetCsvCellInt(*table, row, c[13]);
    properties.push_back(std::move(p));
  }
  return properties;
}

std::optional<std::vector<tag_TbValue>> LoadTbValues(tstring_view file) {
  const auto opened = OpenWholeTable(file, kValueColumns, u"TbValue %s 解析失败，丢失");
  if (!opened) return std::nullopt;
  const std::unique_ptr<tag_CSVNode>& table = opened->first;
  const auto& c = opened->second;
  std::vector<tag_TbValue> values;
  const int rows = DataRows(*table);
  for (int row = 0; row < rows; ++row) {
    values.push_back(tag_TbValue{GetCsvCellInt(*table, row, c[0]), GetCsvCellInt(*table, row, c[1]),
                                 CellText(*table, row, c[2]), GetCsvCellInt(*table, row, c[3]),
                                 GetCsvCellInt(*table, row, c[4])});
  }
  return values;
}

bool SaveTbProperties(const std::vector<tag_TbProperty>& properties, tstring_view file) {
  if (properties.empty()) return DeleteTbFile(file);
  CCsvBuilder builder(static_cast<int>(kPropertyColumns.size()), kPropertyWriterGrowStep, kPropertyWriterCapacity);
  SetHeaders(builder, kPropertyColumns);
  for (const tag_TbProperty& p : properties) {
    CCsvBuilder::Row& row = builder.AddRow();
    row[0] = StoreNumber(builder, p.pid);
    row[1] = builder.StoreText(p.name);
    row[2] = StoreNumber(builder, p.must);
    row[3] = StoreNumber(builder, p.multi);
    row[4] = StoreNumber(builder, p.key);
    row[5] = StoreNumber(builder, p.sale);
    row[6] = StoreNumber(builder, p.color);
    row[7] = StoreNumber(builder, p.enumerated);
    row[8] = StoreNumber(builder, p.input);
    row[9] = builder.StoreText(p.child_template);
    row[10] = StoreNumber(builder, p.ppid);
    row[11] = StoreNumber(builder, p.pvid);
    row[12] = StoreNumber(builder, p.status);
    row[13] = StoreNumber(builder, p.sort);
  }
  return SaveLines(builder, file);
}

bool SaveTbValues(const std::vector<tag_TbValue>& values, tstring_view file) {
  if (values.empty()) return DeleteTbFile(file);
  CCsvBuilder builder(static_cast<int>(kValueColumns.size()), kPropertyWriterGrowStep, kPropertyWriterCapacity);
  SetHeaders(builder, kValueColumns);
  for (const tag_TbValue& v : values) {
    CCsvBuilder::Row& row = builder.AddRow();
    row[0] = StoreNumber(builder, v.pid);
    row[1] = StoreNumber(builder, v.vid);
    row[2] = builder.StoreText(v.name);
    row[3] = StoreNumber(builder, v.status);
    row[4] = StoreNumber(builder, v.sort);
  }
  return SaveLines(builder, file);
}

namespace {

// One list of a category: from its file when the file reads whole, else from the marketplace (and
// then into the file when rows came). True once the list is settled for the run: read from the
// file, or answered by the marketplace, also with no rows. A failed fetch leaves it unsettled.
// A file that is there but does not read whole counts as missing: settling on what it holds would
// show an empty or short grid, and a save from that grid would strip the goods' properties.
template <typename Row, typename Fetch, typename Load, typename Save>
bool SettleList(tstring_view storeRoot, const std::optional<tstring>& file, ITbTableSource* source,
                std::vector<Row>& list, Fetch fetch, Load load, Save save) {
  if (file && GetFileWriteTime(*file)) {
    if (std::optional<std::vector<Row>> loaded = load(*file)) {
      list = std::move(*loaded);
      return true;
    }
  }
  if (!source) return false;
  std::vector<Row> fetched;
  if (fetch(source, fetched) != 0) return false;
  list = std::move(fetched);
  // A file that cannot be made is skipped: the rows still serve this run.
  if (!list.empty() && file && !TbFileUnreadable(*file) && CreateParentFolder(storeRoot, *file)) save(list, *file);
  return true;
}

}  // namespace

const tag_TbRes* CTBResManager::GetTbRes(int32_t cid) {
  ResSlot* slot = nullptr;
  {
    Lock lock(resLock_);
    for (const auto& entry : res_) {
      if (entry->cid != cid) continue;
      if (entry->propertiesSettled && entry->valuesSettled) return entry->versions.back().get();
      slot = entry.get();
      break;
    }
    if (!slot) {
      res_.push_front(std::make_unique<ResSlot>());
      slot = res_.front().get();
      slot->cid = cid;
    }
  }

  // One filler per category at a time; the others wait here and take what it published.
  Lock fill(slot->fill);
  const tag_TbRes* previous = nullptr;
  bool propertiesSettled = false;
  bool valuesSettled = false;
  {
    Lock lock(resLock_);
    if (!slot->versions.empty()) previous = slot->versions.back().get();
    propertiesSettled = slot->propertiesSettled;
    valuesSettled = slot->valuesSettled;
  }
  if (previous && propertiesSettled && valuesSettled) return previous;

  // Published versions are never changed: a retry builds a new one from the settled lists.
  auto res = std::make_unique<tag_TbRes>();
  res->cid = cid;
  if (previous) *res = *previous;
  ITbTableSource* source = Source();
  const tstring storeRoot = Folders().storeRoot;
  const bool propertiesNow =
      propertiesSettled ||
      SettleList(storeRoot, TbsxFile(platform::Format(u"TbProperties/TbProperty_%d.csv", cid)), source, res->properties,
                 [cid](ITbTableSource* s, std::vector<tag_TbProperty>& t) { return s->GetItemProps(cid, t); },
                 LoadTbProperties, SaveTbProperties);
  const bool valuesNow =
      valuesSettled ||
      SettleList(storeRoot, TbsxFile(platform::Format(u"TbValues/TbValue_%d.csv", cid)), source, res->values,
                 [cid](ITbTableSource* s, std::vector<tag_TbValue>& t) { return s->GetItemPropValues(cid, t); },
                 LoadTbValues, SaveTbValues);

  Lock lock(resLock_);
  // Nothing new settled: the new version would equal the last one.
  if (previous && propertiesNow == propertiesSettled && valuesNow == valuesSettled) return previous;
  slot->versions.push_back(std::move(res));
  slot->propertiesSettled = propertiesNow;
  slot->valuesSettled = valuesNow;
  return slot->versions.back().get();
}
