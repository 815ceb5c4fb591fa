// The accounts file "tb_users.xml" and the account list with its current account.
#include <gtest/gtest.h>

#include <cerrno>

#include "test_accounts_support.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/store/accounts.h"

namespace accounts_test {
namespace {

// The accounts file lives in the data folder of the store root that StoreRootTest sets up. The
// wide form is the one the store reports in its messages.
class AccountsTest : public StoreRootTest {
 protected:
  std::string UsersFile() const { return DataPath("tb_users.xml"); }
  tstring WideUsersFile() const { return platform::Utf8ToUtf16(UsersFile()); }
};

// Every field filled, the password remembered.
void FillAccount(tag_TbUser& user) {
  // Characters special to XML are used so the expected output shows how they are written: inside
  // CDATA they appear verbatim, with no entities.
  user.password = u"密码&<x>";
  user.flags = kUserRememberPassword;
  user.shopTitle = u"小店 <精品> & 特价";
  user.province = u"浙江";
  user.city = u"杭州";
  user.registered = ParseDateTime(u"2009-04-01 10:20:30");
  user.number = 57301;
  user.userId = 9988;
  // The text contains "]]>", which cannot appear inside one CDATA section, so the writer must
  // split it there.
  user.description = u"描述]]>结尾";
  user.shopPicUrl = u"http://img.example.test/shop.jpg";
  user.payAccount = u"pay@example.test";
  user.address = u"西湖区 1 号";
  user.sellerLevel = 3;
  user.sellerScore = -2;
  user.sellerComments = 140;
  user.sellerGoodComments = 139;
  user.shopCategory = u"服装";
}

// Besides field order, the test shows that the password is written as an empty TbPass even with
// the remember flag set. It also shows the file is GB2312-encoded and def_account names the
// selected account.
TEST_F(AccountsTest, WritesEveryFieldInOrderWithoutThePassword) {
  CAccountStore store(nullptr, nullptr);
  FillAccount(*store.FindOrAddUser(u"杭州小店"));
  store.FindOrAddUser(u"bare");
  store.SelectUser(u"杭州小店");
  ASSERT_TRUE(store.SaveUsers());

  // The account with nothing set is written with its TbUser element only. The description's "]]>"
  // is split into two CDATA sections: "]]" closes the first and ">" opens the second.
  const std::string expected = Gb(
      u"<?xml version=\"1.0\" encoding=\"GB2312\"?><VelqorHelper def_account=\"杭州小店\">"
      u"<TbAccount><TbUser><![CDATA[杭州小店]]></TbUser><TbPass><![CDATA[]]></TbPass><Flags>1</Flags>"
      u"<TbShop><![CDATA[小店 <精品> & 特价]]></TbShop><TbState><![CDATA[浙江]]></TbState>"
      u"<TbCity><![CDATA[杭州]]></TbCity><TbDesc><![CDATA[描述]]]]><![CDATA[>结尾]]></TbDesc>"
      u"<TbShopPicUrl><![CDATA[http://img.example.test/shop.jpg]]></TbShopPicUrl>"
      u"<TbShopCategory><![CDATA[服装]]></TbShopCategory><alipay><![CDATA[pay@example.test]]></alipay>"
      u"<address><![CDATA[西湖区 1 号]]></address><TbNumber>57301</TbNumber><Seller_Level>3</Seller_Level>"
      u"<Seller_Score>-2</Seller_Score><Seller_Comments>140</Seller_Comments>"
      u"<Seller_Good_Comments>139</Seller_Good_Comments><TbRegister>2009-04-01 10:20:30</TbRegister></TbAccount>"
      u"<TbAccount><TbUser><![CDATA[bare]]></TbUser></TbAccount></VelqorHelper>");
  EXPECT_EQ(ReadBytes(UsersFile()), expected);
}

// The first store lives in its own scope so that it is destroyed before the second one reads,
// which makes the reload depend on the file alone.
TEST_F(AccountsTest, RoundTripKeepsEveryStoredField) {
  {
    CAccountStore store(nullptr, nullptr);
    FillAccount(*store.FindOrAddUser(u"杭州小店"));
    tag_TbUser& forgetful = *store.FindOrAddUser(u"Forgetful");
    forgetful.password = u"typed but not remembered";
    // Read back, this account's flags are 0, so only the remember bit of Flags survives a save.
    forgetful.flags = 0x4;  // other bits without the remember bit are not written
    store.SelectUser(u"Forgetful");
    ASSERT_TRUE(store.SaveUsers());
  }
  CAccountStore store(nullptr, nullptr);
  store.LoadUsers();
  const std::vector<tag_TbUser*> users = store.Users();
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(store.CurrentName(), u"Forgetful");

  tag_TbUser expected(u"杭州小店");
  FillAccount(expected);
  const tag_TbUser& read = *users[0];
  EXPECT_EQ(read.name, expected.name);
  EXPECT_EQ(read.password, u"");  // the file never holds it; there is no secret store here
  EXPECT_EQ(read.flags, kUserRememberPassword);
  EXPECT_EQ(read.shopTitle, expected.shopTitle);
  EXPECT_EQ(read.province, expected.province);
  EXPECT_EQ(read.city, expected.city);
  EXPECT_EQ(read.registered, expected.registered);
  EXPECT_EQ(read.number, expected.number);
  EXPECT_EQ(read.userId, 0u);  // not stored
  EXPECT_EQ(read.description, expected.description);
  EXPECT_EQ(read.shopPicUrl, expected.shopPicUrl);
  EXPECT_EQ(read.payAccount, expected.payAccount);
  EXPECT_EQ(read.address, expected.address);
  EXPECT_EQ(read.sellerLevel, expected.sellerLevel);
  EXPECT_EQ(read.sellerScore, expected.sellerScore);
  EXPECT_EQ(read.sellerComments, expected.sellerComments);
  EXPECT_EQ(read.sellerGoodComments, expected.sellerGoodComments);
  EXPECT_EQ(read.shopCategory, expected.shopCategory);

  EXPECT_EQ(users[1]->name, u"Forgetful");
  EXPECT_EQ(users[1]->flags, 0);
  EXPECT_EQ(users[1]->password, u"");
}

// The file shows how lenient reading is. The root name is ignored and the account element is
// matched without case. An account without TbUser is skipped, and so is a TbUser outside an
// account element. A name that would leave the data folder is refused, a date of the wrong length
// or a non-numeric level reads as 0, and a plain TbPass is read.
TEST_F(AccountsTest, ReadingFollowsTheFileLeniently) {
  WriteBytes(UsersFile(), Gb(u"<?xml version=\"1.0\" encoding=\"GB2312\"?><AnyRoot def_account=\"Ghost\">"
                             u"<tbaccount><TbUser>first</TbUser><TbRegister>2009-4-01 10:20:30</TbRegister>"
                             u"<Seller_Level>x</Seller_Level><TbPass><![CDATA[old plain]]></TbPass></tbaccount>"
                             u"<TbAccount><TbShop>no name</TbShop></TbAccount>"
                             u"<Other><TbUser>not an account</TbUser></Other>"
                             u"<TbAccount><TbUser><![CDATA[../escape]]></TbUser></TbAccount>"
                             u"<TbAccount><TbUser>second</TbUser></TbAccount></AnyRoot>"));
  CAccountStore store(nullptr, nullptr);
  store.LoadUsers();
  const std::vector<tag_TbUser*> users = store.Users();
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(users[0]->name, u"first");
  EXPECT_EQ(users[0]->registered.year, 0);  // a date of 18 characters is no date
  EXPECT_EQ(users[0]->sellerLevel, 0);
  // A password an older version wrote stays for the run, so the next save moves it away.
  EXPECT_EQ(users[0]->password, u"old plain");
  EXPECT_EQ(users[1]->name, u"second");
  // "def_account" names no account of the file: it is made, empty, and current.
  EXPECT_EQ(users[2]->name, u"Ghost");
  EXPECT_EQ(store.Current(), users[2]);
  // Making the invented account current also created its folders under the data folder.
  EXPECT_TRUE(fs::is_directory(DataPath("Ghost/Goods")));

  // Passwords are never written, so saving after the load drops the old plain one from the file.
  ASSERT_TRUE(store.SaveUsers());
  EXPECT_EQ(ReadBytes(UsersFile()).find("old plain"), std::string::npos);
}

TEST_F(AccountsTest, WithoutDefaultTheFirstAccountIsCurrent) {
  WriteBytes(UsersFile(), "<VelqorHelper><TbAccount><TbUser>a</TbUser></TbAccount>"
                          "<TbAccount><TbUser>b</TbUser></TbAccount></VelqorHelper>");
  CAccountStore store(nullptr, nullptr);
  store.LoadUsers();
  EXPECT_EQ(store.CurrentName(), u"a");
}

// The empty string stands for a missing file, since the file is removed rather than written empty.
// The other case is a truncated document. Neither is treated as unreadable: both load no accounts,
// and a later save writes a fresh file.
TEST_F(AccountsTest, MissingOrMalformedFileGivesNoAccountsAndIsWrittenAnew) {
  for (const char* content : {"", "<VelqorHelper><TbAccount>"}) {
    SCOPED_TRACE(content);
    if (*content) WriteBytes(UsersFile(), content);
    else fs::remove(UsersFile());
    CAccountStore store(nullptr, nullptr);
    store.LoadUsers();
    EXPECT_TRUE(store.Users().empty());
    EXPECT_EQ(store.Current(), nullptr);
    store.SelectUser(u"new");
    ASSERT_TRUE(store.SaveUsers());
    EXPECT_NE(ReadBytes(UsersFile()).find("<TbUser><![CDATA[new]]></TbUser>"), std::string::npos);
  }
}

// FreeUsers drops every account and the current one. Saving with no accounts removes the file
// instead of writing an empty document.
TEST_F(AccountsTest, SavingWithoutAccountsDeletesTheFile) {
  WriteBytes(UsersFile(), "<VelqorHelper><TbAccount><TbUser>a</TbUser></TbAccount></VelqorHelper>");
  CAccountStore store(nullptr, nullptr);
  store.LoadUsers();
  store.FreeUsers();
  EXPECT_EQ(store.Current(), nullptr);
  ASSERT_TRUE(store.SaveUsers());
  EXPECT_FALSE(fs::exists(UsersFile()));
}

// Reading a directory fails with EISDIR. The store then reports the failure once, with the path
// and the system's text for the error, and refuses every later save so the existing entry is never
// replaced. The second check on the box count shows the failed save told nothing new.
TEST_F(AccountsTest, AFileThatCannotBeReadIsToldOnceAndNeverWrittenOver) {
  // A folder in the file's place reads as "exists but unreadable".
  fs::create_directory(UsersFile());
  RecordingPrompt prompt;
  CAccountStore store(nullptr, nullptr);
  store.SetPrompt(&prompt);
  store.LoadUsers();
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_NE(prompt.boxes[0].find(u"账户文件 " + platform::Utf8ToUtf16(UsersFile()) + u" 无法读取："), tstring::npos)
      << Narrow(prompt.boxes[0]);
  EXPECT_NE(prompt.boxes[0].find(GetSystemErrorText(EISDIR)), tstring::npos) << Narrow(prompt.boxes[0]);
  store.SelectUser(u"someone");
  EXPECT_FALSE(store.SaveUsers());
  EXPECT_TRUE(fs::is_directory(UsersFile()));
  EXPECT_EQ(prompt.boxes.size(), 1u) << "told once";
}

// Selecting a new name adds the account, creates its folders, and tells the view in a fixed order:
// the account name, the list type, the editor lists and the pane trees, plus one set of counts.
// Names are compared without case.
TEST_F(AccountsTest, SelectingSwitchesFindsWithoutCaseAndRefusesUnsafeNames) {
  RecordingView view;
  CAccountStore store(nullptr, nullptr);
  store.SetView(&view);

  tag_TbUser* shop = store.SelectUser(u"ShopA");
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(view.Calls(), (std::vector<tstring>{u"account ShopA", u"list", u"editor-lists", u"pane-trees"}));
  ASSERT_EQ(view.counts.size(), 1u);
  EXPECT_EQ(view.counts[0].local, u"本地宝贝共计 0 件");
  EXPECT_TRUE(fs::is_directory(DataPath("ShopA/descimagemap")));

  view.Clear();
  // Reselecting the current account in other letters returns it and tells the view nothing.
  EXPECT_EQ(store.SelectUser(u"shopa"), shop);  // the current account, in other letters: nothing happens
  EXPECT_TRUE(view.Calls().empty());
  EXPECT_EQ(store.FindTbUser(u"SHOPA"), shop);
  EXPECT_EQ(store.FindTbUser(u""), nullptr);

  // Each of these names is refused: SelectUser keeps and returns the current account, and
  // FindOrAddUser returns null, so no account is added.
  for (const char16_t* bad : {u"..", u"a/b", u"a\\b", u"tab\there"}) {
    EXPECT_EQ(store.SelectUser(bad), shop) << Narrow(bad);
    EXPECT_EQ(store.FindOrAddUser(bad), nullptr) << Narrow(bad);
  }
  EXPECT_EQ(store.Users().size(), 1u);

  tag_TbUser* other = store.SelectUser(u"ShopB");
  EXPECT_NE(other, shop);
  EXPECT_EQ(store.Users().size(), 2u);
  EXPECT_EQ(store.SelectUser(u""), nullptr);
  EXPECT_EQ(store.Current(), nullptr);
  // Clearing the selection also makes four view calls. Its first call shows an empty account name,
  // so it sits fourth from the end.
  EXPECT_EQ(view.Calls().at(view.Calls().size() - 4), u"account ");
}

// The texts come in the order waiting, failed, local, on sale, in stock. A null account gives the
// same texts with every counter 0.
TEST(AccountCountTexts, ShowTheFiveCountersOrZerosWithoutAccount) {
  tag_TbUser user(u"a");
  user.waitingCount = 2;
  user.failedCount = 1;
  user.localCount = 7;
  user.onSaleCount = 4;
  user.inStockCount = 3;
  EXPECT_EQ(GoodsCountTextsOf(&user), (GoodsCountTexts{u"等待上传宝贝共计 2 件", u"上传失败宝贝共计 1 件",
                                                        u"本地宝贝共计 7 件", u"宝贝共计 4 件", u"宝贝共计 3 件"}));
  EXPECT_EQ(GoodsCountTextsOf(nullptr), (GoodsCountTexts{u"等待上传宝贝共计 0 件", u"上传失败宝贝共计 0 件",
                                                         u"本地宝贝共计 0 件", u"宝贝共计 0 件", u"宝贝共计 0 件"}));
}

}  // namespace
}  // namespace accounts_test
