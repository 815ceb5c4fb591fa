/*
 * Loads, saves and edits the goods lists' column sets. LoadColumnSets reads the user's file and
 * falls back to RecoverUserFile when it does not load. FillLists then hands each usable "List"
 * child, chosen by its code, to ReadColumnSet. The goods key set comes from the "table" child of
 * the key file. SaveColumnSets writes the sets back through AddColumnElement, using the same
 * attribute names that ReadColumnSet reads, unless recovery set `userFileUnreadable`.
 * ReadColumnSet, InsertColumn and RemoveColumn keep a set free of two columns for one goods field.
 */
#include "velqor/store/column_sets.h"

#include <algorithm>
#include <memory>

#include "platform/atomic_file.h"
#include "platform/format.h"
#include "platform/ini_file.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/ini.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/numbers.h"
#include "velqor/foundation/text_files.h"
#include "velqor/foundation/xml_builder.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/tb_table_files.h"

namespace {

// Written on every saved "List". ResetColumnSet requires it in the defaults, without regard to
// letter case, but FillLists does not check it when loading.
constexpr char16_t kListTarget[] = u"GoodsTaobao";

// An absent attribute stays empty (nullopt), which is different from an attribute present with
// empty text.
std::optional<tstring> Copy(const tstring* text) { return text ? std::optional<tstring>(*text) : std::nullopt; }

// A linear scan by goods field. ReadColumnSet uses it to skip duplicates, and InsertColumn uses it
// to refuse them.
bool ShowsField(const std::vector<tag_PageLvColumn>& columns, int32_t fieldId) {
  return std::any_of(columns.begin(), columns.end(),
                     [fieldId](const tag_PageLvColumn& column) { return column.fieldId == fieldId; });
}

// The first "List" of a code wins even if it has no children, because `seen` is set before the
// children are checked. For example, codes "1", "7", "1" read the first 1, drop 7 as out of range,
// and skip the second 1.
void FillLists(const tag_XmlNode& root, tag_ColumnSets& sets) {
  std::array<bool, kColumnSetCount> seen{};
  for (const std::unique_ptr<tag_XmlNode>& child : root.children) {
    const tstring* codeText = GetXmlAttribute(*child, u"code");
    if (!codeText) continue;
    const int code = TextToInt(*codeText);
    if (code < 0 || code >= kColumnSetCount || seen[code]) continue;
    seen[code] = true;
    if (!child->children.empty()) ReadColumnSet(*child, sets.lists[code]);
  }
}

// The user's file could not be used: unless it exists but cannot be read (then it is kept as it
// is), it becomes a copy of the defaults. The tree to show is returned.
std::unique_ptr<tag_XmlNode> RecoverUserFile(const ColumnSetFiles& files, tag_ColumnSets& sets) {
  // The flag makes SaveColumnSets refuse to write later, so the defaults shown in memory never
  // replace the unreadable file.
  if (TbFileUnreadable(files.user)) {
    sets.userFileUnreadable = true;
    return LoadXmlFile(files.defaults);
  }
  // If the defaults cannot be read or the copy cannot be written, the result is null. The user's
  // file is gone by then, and every list stays empty.
  DeleteTbFile(files.user);
  const std::optional<std::string> defaults = platform::ReadWholeFile(NativePath(files.defaults));
  if (!defaults || !WriteWholeFile(files.user, *defaults)) return nullptr;
  // Parsed from the copy just written, so the tree shown matches what is now on disk.
  return LoadXmlFile(files.user);
}

// `fieldId` is not written: ReadColumnSet derives it again from "nam" when the file is loaded.
void AddColumnElement(tag_XmlNode& list, const tag_PageLvColumn& column) {
  tag_XmlNode& element = AddXmlChild(list, u"IM");
  AddXmlAttribute(element, u"id", platform::Format(u"%d", column.columnId));
  if (column.title) AddXmlAttribute(element, u"tit", *column.title);
  AddXmlAttribute(element, u"nam", column.key);
  if (column.shownText) AddXmlAttribute(element, u"show", *column.shownText);
  // Leaving out the default width loses nothing, because ReadColumnSet gives a missing "wid" the
  // same value, 80.
  if (column.width != kDefaultColumnWidth) AddXmlAttribute(element, u"wid", platform::Format(u"%d", column.width));
  // Kept, so that a column the user may not choose stays so after a restart.
  if (column.hidden) AddXmlAttribute(element, u"hid", u"1");
}

}  // namespace

// Empty texts fall through like absent ones. For example, show "" and title "Price" give "Price".
tstring_view tag_PageLvColumn::Caption() const {
  if (shownText && !shownText->empty()) return *shownText;
  if (title && !title->empty()) return *title;
  return key;
}

std::optional<ColumnSetFiles> ProgramColumnSetFiles() {
  const tstring data = DataFolder();
  const tstring res = ResFolder();
  // Both folders are needed because the user's file and the two resource files live in different
  // ones.
  if (data.empty() || res.empty()) return std::nullopt;
  std::optional<tstring> user = FormatPath(u"%s/tb_list.xml", data);
  std::optional<tstring> defaults = FormatPath(u"%s/tb_listdef.xml", res);
  std::optional<tstring> goodsKeys = FormatPath(u"%s/TbGoods.xml", res);
  if (!user || !defaults || !goodsKeys) return std::nullopt;
  return ColumnSetFiles{std::move(*user), std::move(*defaults), std::move(*goodsKeys)};
}

tag_ColumnSets LoadColumnSets(const ColumnSetFiles& files) {
  tag_ColumnSets sets;
  std::unique_ptr<tag_XmlNode> root = LoadXmlFile(files.user);
  // Recovery runs only when the user's file fails to load, not when it loads but yields no lists.
  if (!root) root = RecoverUserFile(files, sets);
  // With no tree, all five lists stay empty, but the goods key set below is still loaded.
  if (root) FillLists(*root, sets);

  const std::unique_ptr<tag_XmlNode> keysRoot = LoadXmlFile(files.goodsKeys);
  const tag_XmlNode* table = keysRoot ? FindXmlChild(*keysRoot, u"table") : nullptr;
  // A missing key file, or one without a non-empty "table", leaves `goodsKeys` empty.
  if (table && !table->children.empty()) ReadColumnSet(*table, sets.goodsKeys);
  return sets;
}

bool SaveColumnSets(const tag_ColumnSets& sets, tstring_view userFile) {
  // Keeps the defaults shown in memory from overwriting a file that exists but could not be read.
  if (sets.userFileUnreadable) return false;
  CXmlBuilder builder;
  tag_XmlNode& root = builder.CreateRoot(u"Velqor");
  AddXmlAttribute(root, u"tit", u"列表自定义设置");
  for (int code = 0; code < kColumnSetCount; ++code) {
    const tag_PageLvColumnSet& set = sets.lists[code];
    // An empty set writes no "List", so its code stays empty on the next load as well.
    if (set.columns.empty()) continue;
    tag_XmlNode& list = AddXmlChild(root, u"List");
    AddXmlAttribute(list, u"target", kListTarget);
    AddXmlAttribute(list, u"code", platform::Format(u"%d", code));
    for (const tag_PageLvColumn& column : set.columns) AddColumnElement(list, column);
  }
  return builder.SaveToFile(userFile);
}

int ResetColumnSet(int code, tstring_view defaultsFile, tag_ColumnSets& sets) {
  if (code < 0 || code >= kColumnSetCount) return 0;
  const std::unique_ptr<tag_XmlNode> root = LoadXmlFile(defaultsFile);
  if (!root) {
    WriteLog(u"未找到tb_listdef.xml或文件错误");
    return 0;
  }
  if (root->children.empty()) {
    WriteLog(u"tb_listdef.xml中无数据");
    return 0;
  }
  for (const std::unique_ptr<tag_XmlNode>& child : root->children) {
    const tstring* codeText = GetXmlAttribute(*child, u"code");
    const tstring* target = GetXmlAttribute(*child, u"target");
    // A "List" without "code" is compared as code 0.
    if ((codeText ? TextToInt(*codeText) : 0) != code) continue;
    // A matching code with a wrong or missing target does not end the search; later children are
    // still tried.
    if (!target || !platform::EqualsNoCaseAscii(*target, kListTarget)) continue;
    // The set is emptied first. A matching "List" with no usable columns therefore leaves the set
    // empty, and 1 is still returned.
    DestroyColumnSet(sets.lists[code]);
    ReadColumnSet(*child, sets.lists[code]);
    return 1;
  }
  return 0;
}

bool ReadColumnSet(const tag_XmlNode& element, tag_PageLvColumnSet& set) {
  // Columns are built in a local vector, so the caller's set is untouched when none come out.
  std::vector<tag_PageLvColumn> columns;
  for (const std::unique_ptr<tag_XmlNode>& child : element.children) {
    const tstring* key = GetXmlAttribute(*child, u"nam");
    if (!key) continue;
    // 0 means the key names no goods field, so the child is dropped.
    const int32_t fieldId = FindGoodsFieldId(*key);
    // A field shown twice would be taken out of the set only once.
    if (fieldId == 0 || ShowsField(columns, fieldId)) continue;
    tag_PageLvColumn column;
    const tstring* id = GetXmlAttribute(*child, u"id");
    const tstring* width = GetXmlAttribute(*child, u"wid");
    const tstring* hidden = GetXmlAttribute(*child, u"hid");
    // A missing "id" gives 0, which InsertColumn orders ahead of any column with a positive id.
    column.columnId = id ? TextToInt(*id) : 0;
    column.width = width ? TextToInt(*width) : kDefaultColumnWidth;
    column.fieldId = fieldId;
    // A missing "hid" is passed as nothing and read with the default 0.
    column.hidden = ParseYesNo(hidden ? std::optional<tstring_view>(*hidden) : std::nullopt, 0);
    column.key = *key;
    column.shownText = Copy(GetXmlAttribute(*child, u"show"));
    column.title = Copy(GetXmlAttribute(*child, u"tit"));
    columns.push_back(std::move(column));
  }
  if (columns.empty()) return false;
  set.columns = std::move(columns);
  return true;
}

bool InsertColumn(tag_PageLvColumnSet& set, const tag_PageLvColumn& column) {
  // Duplicates are judged by goods field, not by column id.
  if (ShowsField(set.columns, column.fieldId)) return false;
  // The new column goes before the first strictly greater id, so equal ids go after the existing
  // ones. For example, ids 1, 3, 5 with a new 3 become 1, 3, 3(new), 5.
  const auto at = std::find_if(set.columns.begin(), set.columns.end(),
                               [&column](const tag_PageLvColumn& existing) { return existing.columnId > column.columnId; });
  set.columns.insert(at, column);
  return true;
}

bool RemoveColumn(tag_PageLvColumnSet& set, const tag_PageLvColumn& column) {
  // Only the goods field is compared; the given column's id and texts play no part.
  const auto found = std::find_if(set.columns.begin(), set.columns.end(),
                                  [&column](const tag_PageLvColumn& existing) { return existing.fieldId == column.fieldId; });
  if (found == set.columns.end()) return false;
  set.columns.erase(found);
  return true;
}

// Swapping with an empty vector also releases the storage, which clear() would keep.
void DestroyColumnSet(tag_PageLvColumnSet& set) { std::vector<tag_PageLvColumn>().swap(set.columns); }
