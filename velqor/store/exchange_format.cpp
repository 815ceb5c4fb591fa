/*
 * Translates goods field values to and from exchange file cells, and works out the file's bytes
 * and picture paths. One table, `kCodes`, serves both directions. ExportCellText maps record
 * values to codes, and ImportCellText maps codes back, each lookup matched on the field as well as
 * on the text. The other helpers handle encoding, the separators chosen on reading, and folder
 * paths derived from the file path by plain "/" and "." searches.
 */
#include "velqor/store/exchange_format.h"

#include <array>
#include <utility>

#include "platform/codepage.h"
#include "platform/format.h"
#include "velqor/foundation/file_map.h"
#include "velqor/foundation/text_convert.h"
#include "velqor/store/goods_fields.h"

namespace {

struct CodeMapping {
  int fieldId;
  const char16_t* value;  // as the record holds it
  const char16_t* code;   // as the exchange file holds it
};

// The same code means different things per field ("1" is "second" for stuff_status but "buyer" for
// freight_payer), so each lookup must also match the field id.
constexpr std::array<CodeMapping, 9> kCodes = {{
    {kFieldType, u"fixed", u"b"},
    {kFieldType, u"auction", u"a"},
    {kFieldStuffStatus, u"new", u"0"},
    {kFieldStuffStatus, u"second", u"1"},
    {kFieldStuffStatus, u"unused", u"2"},
    {kFieldFreightPayer, u"buyer", u"1"},
    {kFieldFreightPayer, u"seller", u"2"},
    {kFieldApproveStatus, u"onsale", u"0"},
    {kFieldApproveStatus, u"instock", u"-2"},
}};

// Exactly the four fields that have entries in `kCodes`.
bool IsCodedField(int fieldId) {
  return fieldId == kFieldType || fieldId == kFieldStuffStatus || fieldId == kFieldFreightPayer ||
         fieldId == kFieldApproveStatus;
}

bool IsMoneyField(int fieldId) {
  return fieldId == kFieldPrice || fieldId == kFieldPostFee || fieldId == kFieldExpressFee ||
         fieldId == kFieldEmsFee || fieldId == kFieldIncrement;
}

// The money text with at most two characters after its ".".
tstring CutToCents(tstring_view text) {
  const size_t dot = text.find(u'.');
  // Cuts without rounding. For "12.3456" the dot is at 2 and 4 characters follow it, so the text
  // becomes "12.34"; "12.3" stays as it is.
  if (dot != tstring_view::npos && text.size() - dot - 1 > 2) text = text.substr(0, dot + 3);
  return tstring(text);
}

// Where the file's name begins: after the last "/".
size_t NameStart(tstring_view path) {
  // Only "/" counts as a separator. For "a/b.c" the result is 2.
  const size_t slash = path.rfind(u'/');
  return slash == tstring_view::npos ? 0 : slash + 1;
}

}  // namespace

tstring ExportCellText(int fieldId, const tag_GoodsValue& value) {
  switch (value.kind) {
    case tag_GoodsValue::kFlag:
      return value.flag ? u"1" : u"0";
    case tag_GoodsValue::kNumber:
      return value.number == 0 ? tstring() : platform::Format(u"%d", value.number);
    case tag_GoodsValue::kText:
      // Left empty because the export builds its picture cell from the record's lists instead.
      if (fieldId == kFieldPicUrl) return tstring();
      for (const CodeMapping& mapping : kCodes) {
        // An exact, case-sensitive match; a value not in the table falls through unchanged.
        if (mapping.fieldId == fieldId && value.text == mapping.value) return mapping.code;
      }
      return tstring(value.text);
    default:
      return tstring();
  }
}

tstring ImportCellText(int fieldId, tstring_view cell) {
  if (IsCodedField(fieldId)) {
    for (const CodeMapping& mapping : kCodes) {
      if (mapping.fieldId == fieldId && cell == mapping.code) return mapping.value;
    }
    // An unknown code gives empty text, and the import then fills in its default for the field
    // (for example, "fixed" for type).
    return tstring();
  }
  // Only one leading "," is dropped.
  if ((fieldId == kFieldInputPids || fieldId == kFieldInputStr) && cell.starts_with(u',')) cell.remove_prefix(1);
  if (IsMoneyField(fieldId)) return CutToCents(cell);
  return tstring(cell);
}

// "," is not checked because the written file separates cells with TAB.
bool CellNeedsQuotes(tstring_view cell) { return cell.find_first_of(u"\t\r\n\"") != tstring_view::npos; }

std::string ExchangeFileBytes(tstring_view text) { return platform::Utf16ToUtf16Le(text, true); }

std::unique_ptr<CTbCsvParser> ReadImportFile(tstring_view path) {
  CFileMap file;
  if (!file.Open(path)) return nullptr;
  const std::string_view bytes = file.Bytes();
  auto parser = std::make_unique<CTbCsvParser>();
  bool parsed;
  // The size test sends a file holding only the two-byte mark down the comma path.
  if (bytes.size() > 2 && bytes.starts_with("\xFF\xFE")) {
    parsed = parser->Parse(u'\t', platform::Utf16LeToUtf16(bytes));
  } else {
    parsed = parser->Parse(u',', ToTChars(bytes));
  }
  // A parse failure gives null, the same result as a file that cannot be opened.
  return parsed ? std::move(parser) : nullptr;
}

std::optional<tstring> PictureFolderBeside(tstring_view file) {
  const size_t dot = file.rfind(u'.');
  // "dir/file.csv" gives "dir/file". "dir/.csv" gives nothing, because the dot sits at the name
  // start. "dir.x/file" gives nothing, because its only dot lies before the name.
  if (dot == tstring_view::npos || dot <= NameStart(file)) return std::nullopt;  // no name left
  return tstring(file.substr(0, dot));
}

std::optional<tstring> TopImagesFolder(tstring_view file) {
  const size_t slash = file.find(u'/');
  if (slash == tstring_view::npos) return std::nullopt;
  // "data/x/f.csv" gives "data/images".
  return tstring(file.substr(0, slash)) + u"/images";
}
