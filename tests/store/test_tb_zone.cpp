// Provinces and cities from "zone.csv": the table as read, its damaged forms with their log
// lines, the look-ups, and the file the program ships.
#include <string>
#include <vector>

#include "test_tb_support.h"

namespace {

using namespace tb_test;

std::vector<std::u16string> Names(const tag_TBZone& zone) {
  std::vector<std::u16string> names;
  for (const tag_TBProvince& province : zone.provinces) {
    names.push_back(province.name);
    for (const tag_TBCity& city : province.cities) names.push_back(u"  " + city.name);
  }
  return names;
}

class ZoneTest : public TbTablesTest {
 protected:
  // Writes the text GBK-encoded as "res/zone.csv" in the res folder that SetUp hands to the
  // manager, which is where GetZoneTable reads it from.
  void WriteZone(std::u16string_view text) { WriteBytes(Path("res") / "zone.csv", Gbk(text)); }
};

TEST_F(ZoneTest, FilesReadAsTheirRowsSay) {
  struct Case {
    const char* what;
    const char16_t* text;  // null: no file
    std::vector<std::u16string> names;
    std::vector<std::u16string> log;
  };
  // In the second case 南京 comes before its province 江苏 and is lost, while 无锡 after it stays; the
  // missing-column log gives each column's index, with -1 for the absent prov column.
  const Case cases[] = {
      {"columns found by name in any order and letter case",
       u"City,PROV,Id,Pid\r\n,浙江,330000,0\r\n杭州,,330100,330000\r\n宁波,,330200,330000\r\n,上海,310000,0\r\n",
       {u"浙江", u"  杭州", u"  宁波", u"上海"},
       {}},
      {"a city before its province is lost",
       u"id,pid,prov,city\r\n320100,320000,,南京\r\n320000,0,江苏,\r\n320200,320000,,无锡",
       {u"江苏", u"  无锡"},
       {}},
      {"a city of a province never listed is dropped", u"id,pid,prov,city\r\n1,0,甲,\r\n99,7,,乙", {u"甲"}, {}},
      {"only a header", u"id,pid,prov,city\r\n", {}, {u"错误，Zone.CSV无数据！"}},
      {"a column missing", u"id,pid,city\r\n1,0,甲", {}, {u"错误的ZoneCSV文件 idc:0 pidc:1 provc:-1 cityc:2"}},
      {"no file", nullptr, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestartLog();
    // The previous case's file goes first, so the no-file case really reads without one.
    fs::remove(Path("res") / "zone.csv");
    if (c.text) WriteZone(c.text);
    // Freeing the caches makes the next GetZoneTable read the file again; without it every case
    // would see the first case's table.
    manager_.FreeTbResCaches();
    const tag_TBZone* zone = manager_.GetZoneTable();
    // A missing or damaged file still gives a table, only an empty one.
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(Names(*zone), c.names);
    EXPECT_EQ(LogMessages(), c.log);
  }
}

TEST_F(ZoneTest, LookUpsIgnoreLetterCaseAndNeedAKnownProvince) {
  WriteZone(u"id,pid,prov,city\r\n810000,0,Hong Kong,\r\n810100,810000,,Kowloon\r\n330000,0,浙江,\r\n"
            u"330100,330000,,杭州\r\n");
  // Province names match whatever their letter case, and an unknown name gives 0.
  EXPECT_EQ(manager_.FindProvinceId(u"HONG KONG"), 810000);
  EXPECT_EQ(manager_.FindProvinceId(u"浙江"), 330000);
  EXPECT_EQ(manager_.FindProvinceId(u"江苏"), 0);
  // Cities are looked up only among the given province's cities, so a city of another province or
  // an unknown province id gives 0.
  EXPECT_EQ(manager_.FindCityId(810000, u"kowloon"), 810100);
  EXPECT_EQ(manager_.FindCityId(330000, u"杭州"), 330100);
  EXPECT_EQ(manager_.FindCityId(330000, u"Kowloon"), 0);  // another province's city
  EXPECT_EQ(manager_.FindCityId(999, u"杭州"), 0);        // unknown province
  ASSERT_NE(manager_.FindProvince(330000), nullptr);
  EXPECT_EQ(manager_.FindProvince(330000)->name, u"浙江");
  EXPECT_EQ(manager_.FindProvince(330100), nullptr);  // a city id is not a province
}

TEST_F(ZoneTest, TheTableIsReadOnceAndKeptUntilTheCachesAreFreed) {
  WriteZone(u"id,pid,prov,city\r\n1,0,甲,\r\n");
  const tag_TBZone* first = manager_.GetZoneTable();
  // This second file goes unseen until the caches are freed, after which 乙 is found with id 2.
  WriteZone(u"id,pid,prov,city\r\n2,0,乙,\r\n");
  EXPECT_EQ(manager_.GetZoneTable(), first);
  EXPECT_EQ(manager_.FindProvinceId(u"甲"), 1);
  manager_.FreeTbResCaches();
  EXPECT_EQ(manager_.FindProvinceId(u"乙"), 2);
}

TEST_F(ZoneTest, TheShippedFileHoldsProvincesWithTheirCities) {
  // The program's own file must give at least 30 provinces, Beijing's city 110100 and not a single
  // log line.
  fs::copy_file(res_test::ShippedRes("zone.csv"), Path("res") / "zone.csv");
  const tag_TBZone* zone = manager_.GetZoneTable();
  EXPECT_GE(zone->provinces.size(), 30u);
  const int32_t beijing = manager_.FindProvinceId(u"北京");
  ASSERT_NE(beijing, 0);
  EXPECT_EQ(manager_.FindCityId(beijing, u"北京"), 110100);
  EXPECT_NE(manager_.FindCityId(manager_.FindProvinceId(u"浙江"), u"杭州"), 0);
  EXPECT_TRUE(LogMessages().empty());
}

}  // namespace
