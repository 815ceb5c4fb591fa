#pragma once
// Shared by the exchange-file tests: a store root of its own with two accounts' goods store and
// picture index, pictures put into the store, records with them, a scripted file chooser and
// prompt, and readers of what a job reported and wrote.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../foundation/test_folders_support.h"
#include "platform/codepage.h"
#include "velqor/foundation/file_chooser.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/foundation/md5_file.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/foundation/prompt.h"
#include "velqor/foundation/text_fields.h"
#include "velqor/foundation/xml_node.h"
#include "velqor/store/accounts.h"
#include "velqor/store/column_sets.h"
#include "velqor/store/exchange_template.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/picture_store.h"

namespace exchange_test {

namespace fs = std::filesystem;
using foundation_test::ReadBytes;
using foundation_test::WriteBytes;

inline std::string Narrow(tstring_view text) { return platform::Utf16ToUtf8(text); }
inline tstring Wide(const std::string& text) { return platform::Utf8ToUtf16(text); }
// The bytes of an exchange file holding `text`.
inline std::string Utf16File(tstring_view text) { return "\xFF\xFE" + platform::Utf16ToUtf16Le(text, false); }

inline std::string SourcePath(const std::string& name) { return std::string(VELQOR_SOURCE_DIR) + "/" + name; }
inline std::string Fixture(const std::string& name) { return SourcePath("tests/fixtures/exchange/" + name); }

inline tstring Md5Hex(const std::string& bytes) { return DigestToHex(Md5Buffer(bytes).data(), false); }

// A template of the given (header, key, quoted) columns.
struct Column {
  const char16_t* header;
  const char16_t* key;
  bool quoted;
};
inline tag_TbCsvTable MakeTemplate(const std::vector<Column>& columns) {
  tag_TbCsvTable table;
  int id = 0;
  for (const Column& column : columns) {
    tag_TbCsvItem item;
    item.id = ++id;
    item.header = column.header;
    item.key = column.key;
    item.fieldId = FindGoodsFieldId(column.key);
    item.quoted = column.quoted ? 1 : 0;
    table.items.push_back(item);
  }
  return table;
}

// The message boxes a job showed, in order.
inline std::vector<tstring> MessageTexts(const CHeadlessWait& wait) {
  std::vector<tstring> texts;
  for (const CHeadlessWait::Call& call : wait.Calls())
    if (call.kind == CHeadlessWait::Call::Kind::kMessageBox) texts.push_back(call.text);
  return texts;
}

// Answers each chooser from its queue; an empty queue is a closed dialog. Records what was asked.
class ScriptedChooser : public IFileChooser {
 public:
  std::optional<tstring> ChooseSaveFile(tstring_view filter) override {
    asked.push_back(u"save " + tstring(filter));
    return Next();
  }
  std::optional<tstring> ChooseOpenFile(tstring_view filter, tstring_view title) override {
    asked.push_back(u"open " + tstring(filter) + u" " + tstring(title));
    return Next();
  }
  std::optional<tstring> ChooseFolder() override {
    asked.push_back(u"folder");
    return Next();
  }

  std::deque<tstring> answers;
  std::vector<tstring> asked;

 private:
  std::optional<tstring> Next() {
    if (answers.empty()) return std::nullopt;
    tstring answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// Answers boxes from its queue (then OK) and keeps their texts.
class ScriptedPrompt : public IPrompt {
 public:
  int MessageBox(tstring_view text, tstring_view, unsigned) override {
    boxes.emplace_back(text);
    if (answers.empty()) return kIdOk;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<int> answers;
  std::vector<tstring> boxes;
};

// A store root of its own with the accounts "杭州小店" and "上海新店", the goods store and the
// picture index; the first account is current.
class ExchangeStoreTest : public foundation_test::TempFolderTest {
 protected:
  static constexpr char16_t kShopA[] = u"杭州小店";
  static constexpr char16_t kShopB[] = u"上海新店";

  void SetUp() override {
    TempFolderTest::SetUp();
    env_.Set("VELQOR_STORE_ROOT", Path("store"));
    ASSERT_TRUE(InitFolders());
    const std::unique_ptr<tag_XmlNode> keys = LoadXmlFile(Wide(SourcePath("res/TbGoods.xml")));
    ASSERT_TRUE(keys && FindXmlChild(*keys, u"table"));
    ASSERT_TRUE(ReadColumnSet(*FindXmlChild(*keys, u"table"), keys_));
    SetGoodsFilesHost(&store_);
    SetProgramClock(1700000000);
    shopA_ = accounts_.SelectUser(kShopA);
    shopB_ = accounts_.FindOrAddUser(kShopB);
    ASSERT_TRUE(shopA_ && shopB_);
    ASSERT_TRUE(CreateUserFolders(kShopA) && CreateUserFolders(kShopB));
  }
  void TearDown() override {
    SetGoodsFilesHost(nullptr);
    TempFolderTest::TearDown();
  }

  std::string PictureFile(tstring_view id) const { return Path("store/data/__pictures/" + Narrow(id) + ".jpg"); }

  // Puts a picture of these bytes into the store for the goods key; its id.
  tstring AddStorePicture(tstring_view key, const std::string& bytes) {
    const tstring id = Md5Hex(bytes);
    WriteBytes(PictureFile(id), bytes);
    EXPECT_TRUE(pictures_.AddPicture(key, id));
    return id;
  }

  // A record stored in the current account, stamped, with a title and an id.
  tag_TbGoods* Store(std::unique_ptr<tag_TbGoods> record) {
    record->changeStamp = ProgramClockNow();
    if (record->flags & kGoodsDescLoaded) record->flags |= kGoodsDescChanged;
    return store_.StoreGoods(nullptr, std::move(record));
  }

  // A record of the current account with every kind of field the exchange file carries: codes,
  // flags, numbers, texts with quotes, tabs and line breaks, two SKUs, a video, two item pictures
  // and a property picture, all with marketplace ids, and a description.
  tag_TbGoods* StoreRichRecord() {
    auto record = std::make_unique<tag_TbGoods>();
    SetGoodsField(kFieldNumIid, u"4001", *record);
    const std::vector<std::pair<int, tstring>> fields = {
        {kFieldTitle, u"夏季\"新款\" 连衣裙"}, {kFieldCid, u"50010850"}, {kFieldSellerCids, u",123,456,"},
        {kFieldStuffStatus, u"second"}, {kFieldLocationState, u"浙江"}, {kFieldLocationCity, u"杭州"},
        {kFieldType, u"auction"}, {kFieldPrice, u"99.00"}, {kFieldIncrement, u"1.00"}, {kFieldNum, u"5"},
        {kFieldValidThru, u"7"}, {kFieldFreightPayer, u"seller"}, {kFieldPostFee, u"10.00"},
        {kFieldEmsFee, u"25.00"}, {kFieldExpressFee, u"15.00"}, {kFieldHasInvoice, u"true"},
        {kFieldHasWarranty, u"true"}, {kFieldApproveStatus, u"instock"}, {kFieldHasShowcase, u"true"},
        {kFieldListTime, u"2024-05-01 10:00:00"}, {kFieldPostageId, u"7"}, {kFieldHasDiscount, u"true"},
        {kFieldModified, u"2024-05-02 11:12:13"}, {kFieldAuctionPoint, u"5"},
        {kFieldVideos, u"0123456789abcdef0123456789abcdef:3:4:|http://img.example/v.jpg;"},
        {kFieldInputPids, u"20000"}, {kFieldInputStr, u"自定义\t品牌"}, {kFieldOuterId, u"A-01"},
        {kFieldPropertyAlias, u"1627207:28341:大红"}, {kFieldAutoRepost, u"true"},
        {kFieldPicUrl, u"x:0:0:|http://img.example/main.jpg;"},
    };
    for (const auto& [id, text] : fields) EXPECT_TRUE(SetGoodsField(id, text, *record)) << id;
    record->desc = u"<p>说明 \"引号\"\r\n第二行\t制表</p>";
    record->flags |= kGoodsDescLoaded;
    record->s_flags = kGoodsOnMarketplace;
    AddGoodsSku(*record, u"99.00", 3, u"X1", u"1627207:28341", 998);
    AddGoodsSku(*record, u"109.00", 2, u"X2", u"1627207:3232483", 999);
    AddGoodsItemImg(*record, AddStorePicture(u"4001", "JPEG bytes of the front"), 501, 0, u"");
    AddGoodsItemImg(*record, AddStorePicture(u"4001", "JPEG bytes of the back"), 502, 1, u"http://img.example/2.jpg");
    AddGoodsPropImg(*record, u"http://img.example/red.jpg", 601, 0, AddStorePicture(u"4001", "JPEG bytes in red"),
                    u"1627207:28341");
    return Store(std::move(record));
  }
  // A record with few fields, no SKU and no picture.
  tag_TbGoods* StorePlainRecord(tstring_view id, tstring_view title) {
    auto record = std::make_unique<tag_TbGoods>();
    SetGoodsField(kFieldNumIid, id, *record);
    SetGoodsField(kFieldTitle, title, *record);
    SetGoodsField(kFieldType, u"fixed", *record);
    SetGoodsField(kFieldStuffStatus, u"new", *record);
    SetGoodsField(kFieldFreightPayer, u"buyer", *record);
    SetGoodsField(kFieldApproveStatus, u"onsale", *record);
    SetGoodsField(kFieldNum, u"3", *record);
    SetGoodsField(kFieldPrice, u"15.5", *record);
    return Store(std::move(record));
  }

  std::vector<tag_TbGoods*> GoodsOf(tag_TbUser* account) {
    std::vector<tag_TbGoods*> goods;
    std::lock_guard<std::mutex> lock(account->goodsLock);
    for (const auto& record : account->goods) goods.push_back(record.get());
    return goods;
  }

  foundation_test::ScopedEnv env_;
  CAccountStore accounts_{nullptr, nullptr};
  CPictureStore pictures_;
  tag_PageLvColumnSet keys_;
  CGoodsStore store_{accounts_, pictures_, keys_};
  tag_TbUser* shopA_ = nullptr;
  tag_TbUser* shopB_ = nullptr;
};

// A field of the record as the exchange file sees it: its text, number or flag as text.
inline tstring FieldText(tag_TbGoods& record, int fieldId) {
  tag_GoodsValue value;
  if (!GetGoodsField(fieldId, record, value)) return u"?";
  switch (value.kind) {
    case tag_GoodsValue::kNumber: return platform::Utf8ToUtf16(std::to_string(value.number));
    case tag_GoodsValue::kFlag: return value.flag ? u"true" : u"false";
    case tag_GoodsValue::kText: return tstring(value.text);
    default: return u"?";
  }
}

}  // namespace exchange_test
