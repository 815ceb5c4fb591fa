#pragma once
// The exchange file's column template, "tb_csv.xml" in the program's res folder: which goods
// field each column of the marketplace's exchange file holds, under which header, and whether the
// export puts the column's cells in double quotes.
//
//   <root><Brenquil><table nam=".." tit=".."><IM id=".." cnam="header" enam="goods key" mk="1"/>...
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "shared/tstring.h"

// One column of the exchange file.
struct tag_TbCsvItem {
  int32_t id = 0;       // "id"; 0 when missing
  int32_t fieldId = 0;  // the goods field of the key; 0 for a key no field has: the column stays
                        // empty on export and is ignored on import
  int32_t quoted = 1;   // "mk", yes/no, default yes
  tstring header;       // "cnam": the column's header text in the file
  tstring key;          // "enam": the goods field key
};

struct tag_TbCsvTable {
  std::vector<tag_TbCsvItem> items;  // in column order
  tstring name;   // "nam"
  tstring title;  // "tit"
};

// "<res folder>/tb_csv.xml"; nothing before the folders are set up.
std::optional<tstring> ProgramCsvTemplatePath();

// The template of the file, one column per "IM" child of "table" (name compared without regard
// to letter case; other children are ignored). Null when the file cannot be read or has no
// "Brenquil" or "table" element.
std::unique_ptr<tag_TbCsvTable> LoadCsvTemplate(tstring_view path);
