/*
 * Makes goods files in which every record has the same class, price and two sizes, as quoted
 * name-value lines under a nameK,valueK header converted to GB936, and writes a run of them, one
 * `<id>.csv` per record.
 */
#include "bench/generated_store.h"

#include <fstream>

#include "platform/codepage.h"
#include "platform/format.h"

std::string GeneratedGoodsFile(int index, long long id, int uploadState) {
  const bool inStock = index % 3 == 0;
  // s_flags is fixed at 1 and the upload state goes unchanged into flagtaobao; the index sets the
  // title number, num (index % 50) and outer_id, zero-padded to five digits.
  const std::u16string text = platform::Format(
      u"nameK,valueK\r\n\"s_flags\",\"1\"\r\n\"num_iid\",\"%lld\"\r\n\"title\",\"2024冬季新款 羊毛大衣 第%d号 限时包邮\"\r\n"
      u"\"cid\",\"50010850\"\r\n\"has_discount\",\"TRUE\"\r\n\"num\",\"%d\"\r\n\"price\",\"199.00\"\r\n"
      u"\"list_time\",\"2024-03-05 06:07:08\"\r\n\"stuff_status\",\"new\"\r\n\"location_0_state\",\"浙江\"\r\n"
      u"\"location_0_city\",\"杭州\"\r\n\"props\",\"20000:3275069;1627207:28320;20509:28315;\"\r\n"
      u"\"item_imgs\",\"9e107d9d372bb6826bd81d3542a419d6:1234567890123:0:|;e4d909c290d0fb1ca068ffaddf22cbd0:0:1:"
      u"|http://img.example.test/bao/T1.jpg;\"\r\n"
      u"\"skus\",\"199.000000:10:YM-01:1627207:28320;20509:28315;|30000400012;209.000000:5:YM-02:1627207:28321;"
      u"20509:28316;|30000400013;\"\r\n\"outer_id\",\"YM-%05d\"\r\n\"flagtaobao\",\"%d\"\r\n"
      u"\"approve_status\",\"%s\"",
      id, index, index % 50, index, uploadState, std::u16string(inStock ? u"instock" : u"onsale"));
  return platform::Utf16ToGb936(text);
}

bool WriteGeneratedGoods(const std::filesystem::path& goodsFolder, int count, long long firstId) {
  std::error_code error;
  std::filesystem::create_directories(goodsFolder, error);
  for (int i = 0; i < count; ++i) {
    const long long id = firstId + i;
    std::ofstream file(goodsFolder / (std::to_string(id) + ".csv"), std::ios::binary);
    // State 5 goes to the records in stock (i % 3 == 0) and 4 to the others; a failed write stops
    // the run.
    if (!(file << GeneratedGoodsFile(i, id, i % 3 == 0 ? 5 : 4))) return false;
  }
  return true;
}
