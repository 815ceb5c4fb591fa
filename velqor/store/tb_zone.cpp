// Provinces and cities from the res folder's "zone.csv".
#include <exception>
#include <new>

#include "platform/ini_file.h"
#include "velqor/foundation/csv.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log.h"
#include "velqor/store/tb_res_manager.h"

namespace {

using Lock = std::lock_guard<std::mutex>;

// Gives null on an empty folder, an unformattable path, a file that does not open, a file without
// data rows, a missing column or a thrown exception. GetZoneTable turns null into an empty table.
std::unique_ptr<tag_TBZone> LoadZone(const tstring& resFolder) {
  if (resFolder.empty()) return nullptr;
  const std::optional<tstring> file = FormatPath(u"%s/zone.csv", resFolder);
  if (!file) return nullptr;
  try {
    const std::unique_ptr<tag_CSVNode> node = OpenCsvFile(*file);
    if (!node) return nullptr;
    // As TBZoneFromCSV reads RowCount() - 1 data rows, the count includes the header, so 1 or less
    // means nothing to read.
    if (node->parser->RowCount() <= 1) {
      WriteLog(u"错误，Zone.CSV无数据！");
      return nullptr;
    }
    const int idColumn = FindCsvColumn(*node, u"id");
    const int pidColumn = FindCsvColumn(*node, u"pid");
    const int provinceColumn = FindCsvColumn(*node, u"prov");
    const int cityColumn = FindCsvColumn(*node, u"city");
    // All four columns are required, and FindCsvColumn's negative result marks an absent one.
    if (idColumn < 0 || pidColumn < 0 || provinceColumn < 0 || cityColumn < 0) {
      WriteLog(u"错误的ZoneCSV文件 idc:%d pidc:%d provc:%d cityc:%d", idColumn, pidColumn, provinceColumn,
               cityColumn);
      return nullptr;
    }
    return TBZoneFromCSV(*node, idColumn, pidColumn, provinceColumn, cityColumn);
  } catch (const std::exception&) {
    WriteLog(u"分析Zone.CSV异常！");
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<tag_TBZone> TBZoneFromCSV(const tag_CSVNode& node, int idColumn, int pidColumn, int provinceColumn,
                                          int cityColumn) {
  try {
    auto zone = std::make_unique<tag_TBZone>();
    // For example, a header plus 3 lines gives rows 0 to 2, and a missing parser gives no rows and
    // an empty zone.
    const int rows = node.parser ? node.parser->RowCount() - 1 : 0;
    for (int row = 0; row < rows; ++row) {
      const int32_t id = GetCsvCellInt(node, row, idColumn);
      const int32_t pid = GetCsvCellInt(node, row, pidColumn);
      // A pid of 0 marks a province, named from the "prov" column, and its "city" cell is ignored.
      // A missing cell gives an empty name.
      if (pid == 0) {
        zone->provinces.push_back(tag_TBProvince{id, CopyCsvCell(node, row, provinceColumn).value_or(tstring()), {}});
        continue;
      }
      // Only provinces read so far count: a city listed before its province is dropped.
      for (tag_TBProvince& province : zone->provinces) {
        // Only the first province with that id gets the city, so cities of a repeated province id
        // all go to its first row.
        if (province.id != pid) continue;
        province.cities.push_back(tag_TBCity{id, CopyCsvCell(node, row, cityColumn).value_or(tstring())});
        break;
      }
    }
    return zone;
  } catch (const std::bad_alloc&) {
    WriteLog(u"rm:gfcsv om");
  } catch (const std::exception&) {
    WriteLog(u"except at rm:gfcsv");
  }
  return nullptr;
}

// zoneLock_ makes the first call load the table once, and later calls return the same pointer
// because zone_ is only set while it is null.
const tag_TBZone* CTBResManager::GetZoneTable() {
  Lock lock(zoneLock_);
  if (!zone_) {
    zone_ = LoadZone(Folders().res);
    // Whatever went wrong, the answer for the rest of the run is an empty table.
    if (!zone_) zone_ = std::make_unique<tag_TBZone>();
  }
  return zone_.get();
}

const tag_TBProvince* CTBResManager::FindProvince(int32_t id) {
  for (const tag_TBProvince& province : GetZoneTable()->provinces)
    if (province.id == id) return &province;
  return nullptr;
}

// Names match ignoring ASCII letter case only. The 0 for "not found" cannot be told from a
// province whose id is 0.
int32_t CTBResManager::FindProvinceId(tstring_view name) {
  for (const tag_TBProvince& province : GetZoneTable()->provinces)
    if (platform::EqualsNoCaseAscii(province.name, name)) return province.id;
  return 0;
}

// 0 both for an unknown province and for an unknown city in it.
int32_t CTBResManager::FindCityId(int32_t provinceId, tstring_view name) {
  const tag_TBProvince* province = FindProvince(provinceId);
  if (!province) return 0;
  for (const tag_TBCity& city : province->cities)
    if (platform::EqualsNoCaseAscii(city.name, name)) return city.id;
  return 0;
}
