// The picture-space picker: its page's address, the percent-decoding and the decision on each
// navigation as tables, and the picker itself on the simulator's picture space, reached through
// the logged-in session's single sign-on.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWebEngineScript>

#include "tests/ui/description/description_sim_fixture.h"
#include "tests/ui/description/description_test_app.h"
#include "velqor/ui/description/image_dlg.h"
#include "velqor/ui/description/picture_space_rules.h"

namespace {

using description_test::WaitFor;
using linktest::T;
using linktest::U8;
using Action = PictureSpaceNavigation::Action;

// Each valid %XX gives a byte. Runs that form well-formed UTF-8 become their characters, and every
// other byte becomes the character of the same value, e.g. %FF gives U+00FF and a cut-short
// "%E4%B8" gives U+00E4 U+00B8. A % not followed by two hex digits stays as it is, so "%%41" gives
// "%A".
TEST(PictureSpaceRulesTest, PercentDecodingGivesBytesAndTheCharactersOfUtf8Runs) {
  const struct {
    const char16_t* text;
    const char16_t* decoded;
  } cases[] = {
      {u"a%3Ab%2Fc%zz", u"a:b/c%zz"},
      {u"%E4%B8%AD%e6%96%87.jpg", u"中文.jpg"},
      {u"%F0%9F%98%80", u"\U0001F600"},
      {u"%EF%BB%BFa.jpg", u"\uFEFFa.jpg"},     // a byte-order mark's character is a character here
      {u"a%EF%BB%BF%EF%BB%BF", u"a\uFEFF\uFEFF"},
      {u"%E4%B8%AD%FF%EF%BB%BF", u"中\u00FF\uFEFF"},
      {u"%41%42%43", u"ABC"},
      {u"%E4%B8", u"\u00E4\u00B8"},             // a sequence cut short gives its bytes
      {u"%C0%AF", u"\u00C0\u00AF"},             // an overlong form is no character
      {u"%ED%A0%80", u"\u00ED\u00A0\u0080"},    // nor is a surrogate's code
      {u"%FFx%80", u"\u00FFx\u0080"},
      {u"50%", u"50%"},
      {u"5%2", u"5%2"},
      {u"%%41", u"%A"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlPercentDecode(c.text), tstring(c.decoded)) << U8(c.text);
  // "%00" gives a real NUL character, so the expected string is built with explicit length 2,
  // since construction from a plain C string would stop at the NUL.
  EXPECT_EQ(UrlPercentDecode(u"%00a"), tstring(u"\0a", 2));
}

// Any ordinary address proceeds. tba:spaceImage with "=" or "?url=" chooses the decoded address
// when it is a web one, with the scheme matched in any case; other schemes, line breaks,
// undecodable text and an empty value cancel. Bare "tba:spaceImage" and other tba: commands are
// ignored, but windowclose cancels in any case.
TEST(PictureSpaceRulesTest, OnlyAWebAddressOfTheSpaceIsChosen) {
  const struct {
    const char16_t* url;
    Action action;
    const char16_t* address;
  } cases[] = {
      {u"http://seller.example.com/auction/publish/tba_pic_list.htm?page=2", Action::kProceed, u""},
      {u"tba:spaceImage=http%3A%2F%2Fimg.example.com%2Fimgextra%2Fi1%2F7%2Fa.jpg", Action::kChoose,
       u"http://img.example.com/imgextra/i1/7/a.jpg"},
      {u"TBA:SPACEIMAGE=https%3A%2F%2Fimg.example.com%2F%E5%9B%BE.jpg", Action::kChoose, u"https://img.example.com/图.jpg"},
      {u"tba:spaceImage?url=http://img.example.com/b.jpg", Action::kChoose, u"http://img.example.com/b.jpg"},
      {u"tba:spaceImage=a%3Ab%2Fc%zz", Action::kCancel, u""},
      {u"tba:spaceImage=javascript%3Aalert(1)", Action::kCancel, u""},
      {u"tba:spaceImage=file%3A%2F%2F%2Fetc%2Fpasswd", Action::kCancel, u""},
      {u"tba:spaceImage=http%3A%2F%2Fimg.example.com%2Fa.jpg%0D%0AX", Action::kCancel, u""},
      {u"tba:spaceImage=", Action::kCancel, u""},
      {u"tba:spaceImage", Action::kIgnore, u""},
      {u"tba:windowclose", Action::kCancel, u""},
      {u"tba:WindowClose", Action::kCancel, u""},
      {u"tba:refresh", Action::kIgnore, u""},
  };
  for (const auto& c : cases) {
    const PictureSpaceNavigation decided = DecidePictureSpaceNavigation(c.url);
    EXPECT_EQ(decided.action, c.action) << U8(c.url);
    EXPECT_EQ(U8(decided.address), U8(c.address)) << U8(c.url);
  }
}

// The list path is appended to the seller host without doubling a trailing slash. An empty host
// gives an empty address.
TEST(PictureSpaceRulesTest, ThePictureListLiesOnTheSellerHost) {
  EXPECT_EQ(U8(PictureListAddress(u"http://seller.taobao.localhost:18080")),
            "http://seller.taobao.localhost:18080/auction/publish/tba_pic_list.htm");
  EXPECT_EQ(U8(PictureListAddress(u"https://seller.example.com/")), "https://seller.example.com/auction/publish/tba_pic_list.htm");
  EXPECT_EQ(PictureListAddress(u""), u"");
}

class ImageDlgTest : public description_test::DescriptionSimTest {
 protected:
  // Opens the picker (not blocking) and waits until it shows the seller's picture list.
  void OpenOnPictureList(CImageDlg& dialog) {
    // open() does not block, so the test keeps pumping events. The spy is made only after the path
    // check, so a loadFinished emitted before it would be missed. The title check covers that
    // case.
    dialog.open();
    ASSERT_TRUE(WaitFor([&] {
      return dialog.View() && dialog.View()->url().path() == QStringLiteral("/auction/publish/tba_pic_list.htm");
    })) << (dialog.View() ? dialog.View()->url().toString().toStdString() : "no view");
    QSignalSpy loaded(dialog.View(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(WaitFor([&] { return !loaded.isEmpty() || dialog.View()->title() == QStringLiteral("图片空间"); }));
  }
  // Clicks the first link the selector finds, as the seller would.
  static void Click(CImageDlg& dialog, const char* selector) {
    // The selector is put into the script text as it stands, inside single quotes, so it must hold
    // none itself.
    dialog.View()->page()->runJavaScript(QStringLiteral("document.querySelector('%1').click();").arg(QLatin1String(selector)),
                                         QWebEngineScript::ApplicationWorld);
  }
  // The picture-space address of the seller's first picture.
  std::string FirstPicture() {
    // The expected address is derived from the simulated shop's first picture key.
    return shop().With([](const marketsim::ShopData& data) { return data.SpacePictureUrl(data.pictures.front().key); });
  }
};

// Clicking the pick link closes the picker as accepted, with the first picture's address and no
// message box.
TEST_F(ImageDlgTest, APictureOfTheSpaceIsChosen) {
  LogIn();
  CImageDlg dialog(nullptr, &manager, &prompt);
  OpenOnPictureList(dialog);
  Click(dialog, "a.pick");
  ASSERT_TRUE(WaitFor([&] { return !dialog.isVisible(); }));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(U8(dialog.ChosenAddress()), FirstPicture());
  EXPECT_TRUE(prompt.Boxes().empty());
}

// Escape leaves the picker open. The page's #close link closes it as rejected, with an empty
// address.
TEST_F(ImageDlgTest, ThePageClosesThePickerWithoutAChoice) {
  LogIn();
  CImageDlg dialog(nullptr, &manager, &prompt);
  OpenOnPictureList(dialog);
  // Escape belongs to the page; only the page's own link closes the picker.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_TRUE(dialog.isVisible());
  Click(dialog, "#close");
  ASSERT_TRUE(WaitFor([&] { return !dialog.isVisible(); }));
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(dialog.ChosenAddress(), u"");
}

// Without LogIn, the picker closes by itself as rejected, after exactly one message box with the
// text and caption checked below.
TEST_F(ImageDlgTest, WithoutALogInThePickerSaysSoAndCloses) {
  CImageDlg dialog(nullptr, &manager, &prompt);
  dialog.open();
  ASSERT_TRUE(WaitFor([&] { return !dialog.isVisible(); }));
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_EQ(U8(prompt.Boxes()[0].text), "请登录到淘宝网");
  EXPECT_EQ(U8(prompt.Boxes()[0].caption), "提示");
}

}  // namespace
