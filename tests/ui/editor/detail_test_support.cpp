/*
 * SetUp binds the manager to the fixture's store view and prompt and points both resource managers
 * at the build's folders. Page() or Pane() then builds the window on first use and registers the
 * page as the store view's editor. The control helpers find widgets by their numeric object name
 * and act on them as a user would, while TearDown undoes the bindings. EditorStoreView hands the
 * core's editor calls to whichever page is registered and does nothing while none is.
 */
#include "tests/ui/editor/detail_test_support.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "tests/ui/ui_test_app.h"
#include "velqor/foundation/folders.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/ui/workspace/tb_pane.h"

namespace editortest {

// The editor pointer is atomic because the core may call from any thread. It is loaded once, so
// the null check and the call use the same page.
bool EditorStoreView::EditorHoldsGoods(int64_t numIid) {
  CEditorPage* page = editor.load();
  return page && page->HoldsGoods(numIid);
}

void EditorStoreView::CancelEdit() {
  if (CEditorPage* page = editor.load()) page->CancelEdit();
}

void EditorStoreView::RefreshEditorLists() {
  if (CEditorPage* page = editor.load()) page->RefreshLists();
}

void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// The application is made before the base SetUp. A fatal failure there returns at once, so nothing
// below runs on a manager that did not come up. Every prompt is answered OK by default.
void DetailTest::SetUp() {
  ui_test::TestApplication();
  ManagerTest::SetUp();
  if (HasFatalFailure()) return;
  seller = &SellerAccount();
  seller->province = T("浙江");
  seller->city = T("杭州");
  const tstring res = BinFolder() + u"/res";
  ResMgr().UseFolders(ResMgrFolders{DataFolder(), res, BinFolder()});
  TbResMgr().UseFolders(TbResFolders{StoreRoot(), DataFolder(), res});
  manager.Goods().SetPrompt(&prompt);
  manager.SetStoreView(&storeView);
  prompt.answer = kIdOk;
}

// The editor is unregistered before the window, which owns the page, is destroyed, so a late call
// from the core finds no page. The raw page and pane pointers are cleared with it, and the base's
// own view is put back before the base TearDown runs.
void DetailTest::TearDown() {
  storeView.editor.store(nullptr);
  window.reset();
  page = nullptr;
  pane = nullptr;
  manager.SetStoreView(&view);
  manager.Goods().SetPrompt(nullptr);
  ManagerTest::TearDown();
  TbResMgr().FreeTbResCaches();
}

DetailHost DetailTest::Host() {
  return DetailHost{manager, prompt, files, jobs, TbResMgr(), ResMgr(), [this] { ++classTreeReloads; }, {}};
}

CTbDetail& DetailTest::Page() {
  if (!page) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    page = new CTbDetail(Host(), window.get());
    layout->addWidget(page);
    window->resize(1000, 700);
    window->show();
    // Only the standalone page is filled here; Pane() does not fill its page.
    page->Fill();
    storeView.editor.store(page);
  }
  return *page;
}

CTbPane& DetailTest::Pane() {
  if (!pane) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    // The page is made without a parent and handed to the pane, which places it in the window.
    page = new CTbDetail(Host());
    pane = new CTbPane(GoodsListHost{manager, prompt, files, jobs, feed, {}, {}, BinFolder() + u"/res", {}}, page, nullptr,
                       window.get());
    layout->addWidget(pane);
    window->resize(1000, 700);
    window->show();
    storeView.editor.store(page);
  }
  return *pane;
}

// Logs in only when the manager is not logged in yet. StoreGoods's result is returned even when
// null, after the expectation records the failure.
tag_TbGoods* DetailTest::StoreDownloaded(uint64_t numIid, const std::function<void(tag_TbGoods&)>& adjust) {
  if (!manager.IsLoggedIn()) LogInThroughManager();
  std::unique_ptr<tag_TbGoods> record = DownloadItem(*manager.Link(), manager.Pictures(), seller->name, numIid);
  if (adjust) adjust(*record);
  tag_TbGoods* stored = manager.Goods().StoreGoods(nullptr, std::move(record));
  EXPECT_NE(stored, nullptr);
  return stored;
}

void DetailTest::Show(int64_t id) {
  Page().ShowGoods(id);
  Page().LoadNow();
}

tag_TbGoods* DetailTest::Stored(int64_t id) { return manager.Goods().FindUserGoods(seller, id); }

std::string DetailTest::Text(int id) {
  QLineEdit* edit = Find<QLineEdit>(id);
  return edit ? edit->text().toStdString() : std::string();
}

std::string DetailTest::ComboText(int id) {
  QComboBox* combo = Find<QComboBox>(id);
  return combo ? combo->currentText().toStdString() : std::string();
}

// Find records a failure and returns null for a missing control, and the helpers then return
// quietly. The entry must exist and the box be enabled, so a test cannot pick what the user could
// not.
void DetailTest::Choose(int id, const char* shownText) {
  QComboBox* combo = Find<QComboBox>(id);
  if (!combo) return;
  const int index = combo->findText(QString::fromUtf8(shownText));
  ASSERT_GE(index, 0) << id << " " << shownText;
  ASSERT_TRUE(combo->isEnabled()) << id;
  combo->setCurrentIndex(index);
}

void DetailTest::Type(int id, const char* text) {
  QLineEdit* edit = Find<QLineEdit>(id);
  if (!edit) return;
  ASSERT_FALSE(edit->isReadOnly()) << id;
  edit->setText(QString::fromUtf8(text));
}

void DetailTest::Click(int id) {
  QAbstractButton* button = Find<QAbstractButton>(id);
  if (!button) return;
  ASSERT_TRUE(button->isEnabled()) << id;
  button->click();
}

}  // namespace editortest
