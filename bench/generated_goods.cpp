/*
 * Makes goods files: GeneratedGoodsFile renders one record as quoted name-value lines under a
 * nameK,valueK header, its fields varied by the index, and WriteGeneratedGoods writes a run of
 * them, one `<id>.csv` per record.
 */
#include "bench/generated_goods.h"

#include <fstream>

#include "platform/codepage.h"
#include "platform/format.h"

std::string GeneratedGoodsFile(int index, long long id, int uploadState) {
  const bool inStock = index % 3 == 0;
  // With no state given, index 5 gives 4 + 5 % 2 = 5, and index 4 (a multiple of 4) gives 1 + 4 %
  // 3 = 2.
  const int state = uploadState != 0 ? uploadState : index % 4 != 0 ? 4 + index % 2 : 1 + index % 3;
  const bool market = state >= 4;
  // The price is 10 + index % 990 yuan and index % 100 fen, so index 7 gives "17.07".
  const std::u16string text = platform::Format(
      u"nameK,valueK\r\n\"s_flags\",\"%d\"\r\n\"num_iid\",\"%lld\"\r\n\"title\",\"2012春装新款 雪纺碎花连衣裙 第%d号 包邮\"\r\n"
      u"\"cid\",\"%d\"\r\n\"num\",\"%d\"\r\n\"price\",\"%d.%02d\"\r\n\"valid_thru\",\"14\"\r\n"
      u"\"list_time\",\"2012-02-05 06:07:08\"\r\n\"delist_time\",\"2012-02-19 06:07:08\"\r\n"
      u"\"modified\",\"2012-02-05 06:07:08\"\r\n\"stuff_status\",\"new\"\r\n\"type\",\"fixed\"\r\n"
      u"\"location_0_state\",\"浙江\"\r\n\"location_0_city\",\"杭州\"\r\n\"freight_payer\",\"seller\"\r\n"
      u"\"seller_cids\",\"%d,\"\r\n\"props\",\"20000:3275069;1627207:28320;20509:28315;\"\r\n"
      u"\"item_imgs\",\"9e107d9d372bb6826bd81d3542a419d6:1234567890123:0:|;e4d909c290d0fb1ca068ffaddf22cbd0:0:1:"
      u"|http://img.example.test/bao/T1.jpg;\"\r\n"
      u"\"skus\",\"199.000000:10:YM-01:1627207:28320;20509:28315;|30000400012;\"\r\n\"outer_id\",\"YM-%05d\"\r\n"
      u"\"flagtaobao\",\"%d\"\r\n\"approve_status\",\"%s\"",
      market ? 1 : 0, id, index, kFirstGeneratedClass + index % kGeneratedClasses, index % 50, 10 + index % 990,
      index % 100, 1000 + index % 20, index, state, std::u16string(inStock ? u"instock" : u"onsale"));
  return platform::Utf16ToGb936(text);
}

bool WriteGeneratedGoods(const std::filesystem::path& goodsFolder, int count, long long firstId) {
  std::error_code error;
  // A failure here is not checked and shows only as a failed write below.
  std::filesystem::create_directories(goodsFolder, error);
  for (int i = 0; i < count; ++i) {
    const long long id = firstId + i;
    std::ofstream file(goodsFolder / (std::to_string(id) + ".csv"), std::ios::binary);
    // The check i % 3 == 0 picks both the goods in stock and state 5; files written before a
    // failure stay on disk.
    if (!(file << GeneratedGoodsFile(i, id, i % 3 == 0 ? 5 : 4))) return false;
  }
  return true;
}
