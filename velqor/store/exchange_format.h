#pragma once
// The marketplace's exchange file: how goods field values become cells and cells become values,
// how the file is written and read, and where its pictures lie.
//
// As written: the bytes FF FE, then UTF-16LE text; a header line of the template's headers, one
// line per record; cells separated by TAB, lines by CR LF with none after the last. Pictures lie
// as "<local id>.tbi" in the folder named like the file without its extension.
#include <memory>
#include <optional>
#include <string>

#include "shared/tstring.h"
#include "velqor/foundation/csv_parser.h"
#include "velqor/foundation/typed_value.h"

// The cell of a field's value, for every field but `props`, `skus` and `item_imgs` (which the
// export builds from the record's lists): flags "1" or "0"; `type`, `stuff_status`,
// `freight_payer` and `approve_status` as the marketplace's codes ("fixed" "b", "auction" "a";
// "new" "0", "second" "1", "unused" "2"; "buyer" "1", "seller" "2"; "onsale" "0",
// "instock" "-2"), other texts of those fields as they are; `pic_url` empty; numbers in decimal,
// 0 empty; texts as they are.
tstring ExportCellText(int fieldId, const tag_GoodsValue& value);

// The text a field is set from on import: the codes above back to their values, and any other
// text of those four fields empty; a leading "," dropped from `input_pids` and `input_str`; the
// money fields (`price`, `post_fee`, `express_fee`, `ems_fee`, `increment`) cut to two places
// after their "."; every other field's cell as it is.
tstring ImportCellText(int fieldId, tstring_view cell);

// True for a cell that reads back as written only between double quotes: one holding a TAB, CR,
// LF or double quote.
bool CellNeedsQuotes(tstring_view cell);

// The file's bytes for the table's text: the byte-order mark and the text in UTF-16LE.
std::string ExchangeFileBytes(tstring_view text);

// The file parsed: with more than two bytes beginning with FF FE, UTF-16LE text with TAB between
// cells; otherwise text in the system code page with "," between cells. Null when the file
// cannot be read or parsed.
std::unique_ptr<CTbCsvParser> ReadImportFile(tstring_view path);

// The pictures' folder beside the file: the path cut at the last "." of the file's name. Nothing
// when the name has no "." or nothing before it.
std::optional<tstring> PictureFolderBeside(tstring_view file);
// The second place an import looks for pictures: the folder "images" at the top of the file's
// path (the part before its first "/"). Nothing for a path without "/".
std::optional<tstring> TopImagesFolder(tstring_view file);
