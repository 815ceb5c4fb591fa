// The single saving operations of the service object against the simulator's gateway: the item
// add and update, item pictures, property pictures, the picture space and SKUs, each with what
// it hands back, what it sent and what the shop holds afterwards.
#include <gtest/gtest.h>

#include <functional>

#include "pelmora/last_error.h"
#include "test_save_support.h"

namespace savetest {
namespace {

using Lines = std::vector<std::string>;
using marketsim::InjectedFault;

// A text output of an operation, given back when the test is done with it.
class Out {
 public:
  explicit Out(CTBService& service) : service_(service) {}
  // Only a text the service handed out is given back, through ReleaseObject under the type name
  // "tstring". The caller's preset text and a null output are left alone.
  ~Out() {
    if (text_ && text_ != &callers_) service_.ReleaseObject(u"tstring", text_);
  }
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;

  // Preset to a text of the caller's own, which the operation must replace.
  tstring** Ptr() {
    // Presets the output to the caller's own text, so an operation that neither replaces nor
    // clears it shows as "<caller's>" in Text().
    text_ = &callers_;
    return &text_;
  }
  // The text handed out, "<null>" for none, "<caller's>" when the output was left alone.
  std::string Text() const {
    if (!text_) return "<null>";
    return text_ == &callers_ ? "<caller's>" : U8(*text_);
  }

 private:
  CTBService& service_;
  // Only this string's address is compared, never its contents.
  tstring callers_ = u"caller's";
  tstring* text_ = nullptr;
};

class SaveOperationsTest : public SaveTest {
 public:
  // Every test starts from item 7001 with one white SKU, main picture a, picture 101 b at position
  // 1 and property picture 201 of kWhite, and with an empty call log.
  void SetUp() override {
    SaveTest::SetUp();
    PutItem(
        {.skus = {{kWhiteS, "5", "99.00"}}, .pictures = {{0, "a", 0}, {101, "b", 1}}, .props = {{201, "p", kWhite}}});
    ClearCalls();
  }
};

TEST_F(SaveOperationsTest, ItemPicturesAreUploadedReplacedAndRemoved) {
  Out id(service), url(service);
  // An address goes out as joint.img at the given position 2 and gets a new id from the gateway.
  ASSERT_EQ(Hex(service.UploadItemImage(u"7001", 2, T(Url("x")).c_str(), id.Ptr(), url.Ptr(), nullptr)), Hex(rc::kOk));
  EXPECT_EQ(url.Text(), Url("x"));
  const std::string newId = id.Text();
  EXPECT_GE(std::stoull(newId), kFirstNewId);

  Out mainId(service), mainUrl(service);
  // A local file goes out as img.upload with the file. Position 0 makes it the major picture,
  // whose id comes back as "0".
  ASSERT_EQ(
      Hex(service.UploadItemImage(u"7001", 0, LocalPicture("main.jpg").c_str(), mainId.Ptr(), mainUrl.Ptr(), nullptr)),
      Hex(rc::kOk));
  EXPECT_EQ(mainId.Text(), "0");

  // The replacement of the interface has no position to give and sends 0.
  Out replaced(service);
  ASSERT_EQ(Hex(service.UploadItemImageUrl(u"7001", u"101", 0, T(Url("y")).c_str(), replaced.Ptr(), nullptr)),
            Hex(rc::kOk));
  EXPECT_EQ(replaced.Text(), Url("y"));

  // Deletes the first uploaded picture by the id it was given, leaving the uploaded main picture
  // and 101 replaced by y.
  ASSERT_EQ(Hex(service.DeleteItemImage(u"7001", T(newId).c_str(), nullptr)), Hex(rc::kOk));

  EXPECT_EQ(Calls(),
            (Lines{"joint.img position=2 is_major=false pic_path=x", "img.upload position=0 is_major=true +file",
                   "joint.img id=101 position=0 is_major=false pic_path=y", "img.delete id=" + newId}));
  EXPECT_EQ(ShopPictures(), (Lines{"0 file @0", "101 y @1"}));
}

TEST_F(SaveOperationsTest, PropertyPicturesAndThePictureSpace) {
  Out id(service), url(service);
  // Adds a property picture for kRed from an address and gets its id and address back.
  ASSERT_EQ(
      Hex(service.UploadItemPropImage(u"7001", T(kRed).c_str(), T(Url("w")).c_str(), id.Ptr(), url.Ptr(), nullptr)),
      Hex(rc::kOk));
  EXPECT_EQ(url.Text(), Url("w"));
  Out replaced(service);
  ASSERT_EQ(Hex(service.UploadItemPropImageUrl(u"7001", T(kWhite).c_str(), u"201", T(Url("v")).c_str(), replaced.Ptr(),
                                               nullptr)),
            Hex(rc::kOk));
  EXPECT_EQ(replaced.Text(), Url("v"));
  EXPECT_EQ(ShopProps(), (Lines{std::string("201 v ") + kWhite, std::string("new w ") + kRed}));

  // Removing the new kRed picture by its returned id leaves only the replaced 201.
  ASSERT_EQ(Hex(service.DeleteItemPropImage(u"7001", T(id.Text()).c_str(), nullptr)), Hex(rc::kOk));
  EXPECT_EQ(ShopProps(), (Lines{std::string("201 v ") + kWhite}));

  Out path(service);
  ASSERT_EQ(Hex(service.UploadPicture(u"夏装主图", LocalPicture("space.jpg").c_str(), path.Ptr(), nullptr)),
            Hex(rc::kOk));
  // Finds the stored picture whose key ends the returned path and checks that the title given to
  // the upload was kept.
  const std::string title = gateway->shop().With([&](marketsim::ShopData& data) {
    for (const marketsim::Picture& picture : data.pictures)
      if (path.Text().ends_with(picture.key)) return picture.title;
    return std::string();
  });
  EXPECT_EQ(title, "夏装主图");
}

TEST_F(SaveOperationsTest, SkusAreAddedReadChangedAndRemoved) {
  Out sku(service);
  ASSERT_EQ(Hex(service.AddItemSku(u"7001", T(kBlackS).c_str(), u"109.00", u"4", u"BL-S", sku.Ptr(), nullptr)),
            Hex(rc::kOk));
  // The sku output stays null after the add.
  EXPECT_EQ(sku.Text(), "<null>");

  // The preset 7 shows that GetItemSku writes value. The known SKU 301 and the unknown 999 both
  // leave 0, and the unknown one returns kServiceError.
  int32_t value = 7;
  EXPECT_EQ(Hex(service.GetItemSku(u"7001", u"301", &value, nullptr)), Hex(rc::kOk));
  EXPECT_EQ(value, 0);
  value = 7;
  EXPECT_EQ(Hex(service.GetItemSku(u"7001", u"999", &value, nullptr)), Hex(rc::kServiceError));
  EXPECT_EQ(value, 0);

  ASSERT_EQ(Hex(service.UpdateItemSku(u"7001", T(kWhiteS).c_str(), u"88.00", u"2", u"WH-S", nullptr)), Hex(rc::kOk));

  std::list<CTOPItem::item_sku>* skus = nullptr;
  // The service allocates the list, which is copied and then handed back through ReleaseObject
  // under "list_CTOPItem::item_sku".
  ASSERT_EQ(Hex(service.GetItemSkus(u"测试卖家", u"7001", &skus, nullptr)), Hex(rc::kOk));
  ASSERT_NE(skus, nullptr);
  CTOPItem listed;
  listed.skus = *skus;
  service.ReleaseObject(u"list_CTOPItem::item_sku", skus);
  ASSERT_EQ(listed.skus.size(), 2u);
  // The white SKU keeps id 301 with the updated 2 at 88.00; the black SKU has a gateway-assigned
  // id of at least kFirstNewId.
  EXPECT_EQ(RecordSkus(listed).front(), std::string("[301] ") + kWhiteS + " 2 88.00");
  EXPECT_EQ(U8(listed.skus.front().outer_id), "WH-S");
  EXPECT_GE(std::stoull(U8(listed.skus.back().sku_id)), kFirstNewId);
  EXPECT_EQ(U8(listed.skus.back().properties), kBlackS);
  EXPECT_EQ(U8(listed.skus.back().outer_id), "BL-S");

  // A null price and quantity are left out of the removal.
  ASSERT_EQ(Hex(service.DeleteItemSku(u"7001", T(kWhiteS).c_str(), nullptr, nullptr, nullptr)), Hex(rc::kOk));
  EXPECT_EQ(ShopSkus(), (Lines{std::string(kBlackS) + " 4 109.00"}));
  // The two sku.get lines come from the two GetItemSku calls.
  EXPECT_EQ(Calls(), (Lines{std::string("sku.add properties=") + kBlackS + " quantity=4 price=109.00", "sku.get",
                            "sku.get", std::string("sku.update properties=") + kWhiteS + " quantity=2 price=88.00",
                            "skus.get", std::string("sku.delete properties=") + kWhiteS}));
}

// With no picture, neither pic_url nor a file is sent. An address still counts as an address when
// its scheme is in capitals and goes out as pic_url. A local file travels with the add itself.
TEST_F(SaveOperationsTest, TheAddPostsAFormForAnAddressOfAnyCaseAndAFileAsMultipart) {
  struct Case {
    const char* label;
    std::function<tstring(SaveOperationsTest&)> picture;
    bool withFile;
    bool picUrlSent;
  };
  const Case cases[] = {
      {"no picture", [](SaveOperationsTest&) { return tstring(); }, false, false},
      {"an address in capitals",
       [](SaveOperationsTest& t) {
         std::string url = t.Url("x");
         url.replace(0, 7, "HTTP://");
         return T(url);
       },
       false, true},
      {"a file", [](SaveOperationsTest& t) { return t.LocalPicture("add.jpg"); }, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ClearCalls();
    const CTOPItem item = GivenItem("");
    Out numIid(service);
    ASSERT_EQ(Hex(service.AddItem(&item, c.picture(*this).c_str(), numIid.Ptr(), nullptr)), Hex(rc::kOk));
    const std::vector<marketsim::ItemCall> calls = gateway->itemCalls().All();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "taobao.item.add");
    EXPECT_EQ(calls[0].withPicture, c.withFile);
    EXPECT_EQ(!calls[0].Param("pic_url").empty(), c.picUrlSent);
    // The num_iid handed out equals the one the gateway logged for the add.
    EXPECT_EQ(numIid.Text(), calls[0].numIid);
    EXPECT_EQ(ShopTitle(std::stoull(numIid.Text())), "新款雪纺连衣裙 夏季");
  }
}

TEST_F(SaveOperationsTest, TheUpdateChangesTheItem) {
  const CTOPItem item = GivenItem(kItemIdText);
  ASSERT_EQ(Hex(service.UpdateItem(&item, nullptr)), Hex(rc::kOk));
  EXPECT_EQ(ShopTitle(), "新款雪纺连衣裙 夏季");
  // A null item fails before any request, so only the first update is logged.
  EXPECT_EQ(Hex(service.UpdateItem(nullptr, nullptr)), Hex(rc::kFail));
  EXPECT_EQ(Calls(), (Lines{"update"}));
}

// Answers accepted without the element that holds the returned text give 0 and no text; an
// answer under another root gives 0x81010101 and no text, and that code is not kept as the
// thread's last.
TEST_F(SaveOperationsTest, TextsComeOnlyFromTheirElement) {
  // For example, a joint.img answer under the upload's root gives id "5" and an empty url that is
  // not null, while answers with no element give null for both outputs.
  struct Case {
    const char* label;
    std::string method;
    std::string body;
    ResultCode code;
    // The texts handed to the two outputs; an operation with one output uses the one it names.
    std::string first;
    std::string second;
    std::function<ResultCode(SaveOperationsTest&, Out&, Out&)> call;
  };
  const auto uploadImage = [](SaveOperationsTest& t, Out& id, Out& url) {
    return t.service.UploadItemImage(u"7001", 3, T(t.Url("x")).c_str(), id.Ptr(), url.Ptr(), nullptr);
  };
  const auto uploadPropImage = [](SaveOperationsTest& t, Out& id, Out& url) {
    return t.service.UploadItemPropImage(u"7001", T(kRed).c_str(), T(t.Url("w")).c_str(), id.Ptr(), url.Ptr(), nullptr);
  };
  const Case cases[] = {
      {"add", "taobao.item.add", "<item_add_response><created>x</created></item_add_response>", rc::kOk, "<null>",
       "<null>",
       [](SaveOperationsTest& t, Out& id, Out&) {
         const CTOPItem item = t.GivenItem("");
         return t.service.AddItem(&item, nullptr, id.Ptr(), nullptr);
       }},
      {"item picture", "taobao.item.joint.img", "<item_joint_img_response></item_joint_img_response>", rc::kOk,
       "<null>", "<null>", uploadImage},
      {"item picture under the upload's root", "taobao.item.joint.img",
       "<item_img_upload_response><item_img><id>5</id></item_img></item_img_upload_response>", rc::kOk, "5", "",
       uploadImage},
      {"item picture under another root", "taobao.item.joint.img",
       "<item_joint_propimg_response><item_img><id>5</id><url>u</url></item_img></item_joint_propimg_response>",
       rc::kBadAnswer, "<null>", "<null>", uploadImage},
      {"item picture replaced", "taobao.item.joint.img", "<item_joint_img_response/>", rc::kOk, "<null>", "<null>",
       [](SaveOperationsTest& t, Out&, Out& url) {
         return t.service.UploadItemImageUrl(u"7001", u"101", 0, T(t.Url("y")).c_str(), url.Ptr(), nullptr);
       }},
      {"property picture", "taobao.item.joint.propimg", "<item_joint_propimg_response/>", rc::kOk, "<null>", "<null>",
       uploadPropImage},
      {"property picture under another root", "taobao.item.joint.propimg",
       "<item_joint_img_response><prop_img><id>5</id><url>u</url></prop_img></item_joint_img_response>", rc::kBadAnswer,
       "<null>", "<null>", uploadPropImage},
      {"property picture replaced", "taobao.item.joint.propimg", "<item_joint_propimg_response/>", rc::kOk, "<null>",
       "<null>",
       [](SaveOperationsTest& t, Out&, Out& url) {
         return t.service.UploadItemPropImageUrl(u"7001", T(kWhite).c_str(), u"201", T(t.Url("v")).c_str(), url.Ptr(),
                                                 nullptr);
       }},
      {"picture space", "taobao.picture.upload", "<picture_upload_response/>", rc::kOk, "<null>", "<null>",
       [](SaveOperationsTest& t, Out& path, Out&) {
         return t.service.UploadPicture(u"标题", t.LocalPicture("p.jpg").c_str(), path.Ptr(), nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    gateway->faults().Clear();
    // The raw body replaces the gateway's answer to this method only.
    gateway->faults().Add(c.method, InjectedFault::Raw(c.body));
    Out first(service), second(service);
    // Presets the thread's last code to a value no operation sets, showing that every case,
    // including those returning kBadAnswer, leaves kOk as the last code.
    SetThreadLastCode(0x12345678);
    EXPECT_EQ(Hex(c.call(*this, first, second)), Hex(c.code));
    EXPECT_EQ(Hex(ThreadLastCode()), Hex(rc::kOk));
    EXPECT_EQ(first.Text(), c.first);
    EXPECT_EQ(second.Text(), c.second);
  }
}

}  // namespace
}  // namespace savetest
