// The property page's standard-product lookup against the simulator: the button follows the
// category's key properties and the owner's editing, a free text or no key property answers
// without a request, the product's bound values come into the grid on the user-interface thread,
// and a product the marketplace does not know changes nothing.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QThread>

#include "tests/ui/editor/editor_test_support.h"
#include "velqor/ui/editor/property_grid.h"
#include "velqor/ui/editor/property_page.h"

namespace editortest {
namespace {

class ProductLookupTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // A fatal failure in the base setup leaves no services to build the page on, so the rest of
    // the setup is skipped.
    if (HasFatalFailure()) return;
    page = std::make_unique<CTbPropertyDlg>(services);
    page->LoadCategory(linktest::kLeafCid);
    // Loading the category makes requests of its own; clearing the log afterwards means
    // ProductQueries counts only what each test triggers.
    sim().ClearRequests();
  }
  void TearDown() override {
    // The page goes before the base tears down the services it was built over.
    page.reset();
    EditorTest::TearDown();
  }

  // The product requests the gateway received, each as its "props" parameter.
  std::vector<std::string> ProductQueries() {
    std::vector<std::string> queries;
    for (const marketsim::RecordedRequest& request : RequestsTo("/router/rest")) {
      // Wrapping the body in "&" lets the first and last parameters be found as "&name=value&"
      // too; for "method=taobao.product.get&props=1%3A2" the wrapped text yields at at "&props=",
      // and the substring from at + 7 (the length of "&props=") up to the next "&" is "1%3A2".
      const std::string body = "&" + request.body + "&";
      if (body.find("&method=taobao.product.get&") == std::string::npos) continue;
      const size_t at = body.find("&props=");
      // A product request without a props parameter is still counted, as an empty string.
      queries.push_back(at == std::string::npos ? "" : body.substr(at + 7, body.find('&', at + 7) - at - 7));
    }
    return queries;
  }

  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const linktest::Box& box : prompt.Boxes()) texts.push_back(U8(box.text));
    return texts;
  }

  std::unique_ptr<CTbPropertyDlg> page;
};

TEST_F(ProductLookupTest, TheButtonIsOnOnlyForKeyPropertiesWhileEditing) {
  EXPECT_TRUE(page->ProductButton().isEnabled());
  EXPECT_EQ(page->ProductButton().objectName(), QStringLiteral("1018"));
  // Turning editing off disables the button even with a key property loaded; category 0 then has
  // no key property, so it stays off with editing back on.
  page->SetEditingEnabled(false);
  EXPECT_FALSE(page->ProductButton().isEnabled());
  page->SetEditingEnabled(true);
  page->LoadCategory(0);
  EXPECT_FALSE(page->ProductButton().isEnabled());
}

TEST_F(ProductLookupTest, AFreeTextMeansNoStandardProductAndNoKeyPropertyAsksForOne) {
  // No key property is chosen yet, so this call answers with the first message box and sends
  // nothing.
  page->GetProduct();
  page->Grid().ApplyProps(u"20000:3275069;");
  page->Grid().ApplyInputValues(u"13021751", u"YS-1");
  // With a free text in the grid the key properties name no standard product, so the second box is
  // shown, again without a request.
  page->GetProduct();
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"请选择商品参数！", "没有标准商品信息"}));
  EXPECT_TRUE(ProductQueries().empty());
  EXPECT_TRUE(jobs.Texts().empty());
}

TEST_F(ProductLookupTest, TheProductsBoundValuesComeIntoTheGrid) {
  page->Grid().ApplyProps(T("20000:3275069;21921:3301001;"));
  QThread* applyingThread = nullptr;
  // A direct connection records the thread that emits dataChanged, which is where the grid is
  // written, not where a queued slot would later run.
  QObject::connect(&page->Grid().Model(), &QAbstractItemModel::dataChanged, page.get(),
                   [&applyingThread] { applyingThread = QThread::currentThread(); }, Qt::DirectConnection);
  page->ProductButton().click();
  // The key pairs are sent URL-encoded, ":" as %3A and ";" as %3B.
  EXPECT_EQ(ProductQueries(), (std::vector<std::string>{"20000%3A3275069%3B21921%3A3301001%3B"}));
  // The product's bound pair is added after the two key pairs that were already chosen.
  EXPECT_EQ(U8(page->Grid().GetProps()), "20000:3275069;21921:3301001;20663:3267961;");
  EXPECT_EQ(applyingThread, QCoreApplication::instance()->thread());
  std::vector<std::string> texts;
  for (const tstring& text : jobs.Texts()) texts.push_back(U8(text));
  EXPECT_EQ(texts, (std::vector<std::string>{"正在初始化……", "正在获取商品信息", "正在下载商品标准信息",
                                             "正在解析商品标准信息", "正在设置属性值"}));
  EXPECT_TRUE(prompt.Boxes().empty());
}

TEST_F(ProductLookupTest, AProductTheMarketplaceDoesNotKnowChangesNothing) {
  // The simulator knows no product for this key pair: one request is made, and the grid's pairs
  // stay as they were with no message box.
  page->Grid().ApplyProps(T("20000:3275070;20663:3267959;"));
  page->GetProduct();
  EXPECT_EQ(ProductQueries().size(), 1u);
  EXPECT_EQ(U8(page->Grid().GetProps()), "20000:3275070;20663:3267959;");
  EXPECT_TRUE(prompt.Boxes().empty());
}

}  // namespace
}  // namespace editortest
