/*
 * Implements the scripted prompt, the scripted file choosers and the goods-list page fixture
 * declared in the header. ScriptedPrompt records each box under a mutex and answers from a queue,
 * falling back to a fixed answer. ScriptedFiles records each file chooser's filter and pops the
 * next scripted path. WorkspaceTest binds the manager's store and task views to the feed's view
 * and builds the page lazily in a shown window. Its query helpers read the page's visible model,
 * and ShownTitles first pumps events and drains the feed.
 */
#include "tests/ui/workspace/workspace_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/codepage.h"
#include "platform/format.h"
#include "tests/ui/ui_test_app.h"
#include "velqor/foundation/folders.h"
#include "velqor/store/res_manager.h"
#include "velqor/ui/widgets/report_view.h"
#include "velqor/ui/qt_text.h"
#include "velqor/ui/workspace/tb_list.h"

namespace workspacetest {

// Replaces whatever answers are still queued instead of appending to them; boxes already recorded
// stay.
void ScriptedPrompt::Answer(std::vector<int> answers, int otherwise) {
  std::lock_guard guard(lock_);
  answers_.assign(answers.begin(), answers.end());
  otherwise_ = otherwise;
}

// The box is recorded before an answer is chosen, so boxes answered by `otherwise` appear too:
// after Answer({1}), two boxes get 1 and then `otherwise`.
int ScriptedPrompt::MessageBox(tstring_view text, tstring_view caption, unsigned type) {
  std::lock_guard guard(lock_);
  boxes_.push_back(Box{tstring(text), tstring(caption), type});
  if (answers_.empty()) return otherwise_;
  const int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

// Returns a copy taken under the lock, so a caller can iterate it while another thread adds boxes.
std::vector<ScriptedPrompt::Box> ScriptedPrompt::Boxes() const {
  std::lock_guard guard(lock_);
  return boxes_;
}

std::vector<std::string> ScriptedPrompt::Texts() const {
  std::vector<std::string> texts;
  for (const Box& box : Boxes()) texts.push_back(linktest::U8(box.text));
  return texts;
}

// Drops only the recorded boxes; queued answers and `otherwise` are kept.
void ScriptedPrompt::Clear() {
  std::lock_guard guard(lock_);
  boxes_.clear();
}

// A scripted std::nullopt also answers as a closed chooser.
std::optional<tstring> ScriptedFiles::Next() {
  if (answers.empty()) return std::nullopt;
  std::optional<tstring> answer = answers.front();
  answers.pop_front();
  return answer;
}

// The filter is recorded even when nothing is scripted.
std::optional<tstring> ScriptedFiles::ChooseSaveFile(tstring_view filter) {
  filters.emplace_back(filter);
  return Next();
}

std::optional<tstring> ScriptedFiles::ChooseOpenFile(tstring_view filter, tstring_view) {
  filters.emplace_back(filter);
  return Next();
}

std::optional<tstring> ScriptedFiles::ChooseFolder() { return Next(); }

// Runs only the events already queued; it does not wait for more.
void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

std::string U8(const QString& text) { return text.toStdString(); }
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

void WorkspaceTest::SetUp() {
  ui_test::TestApplication();
  ManagerTest::SetUp();
  // Stops after a fatal failure in the base setup, so no account or views are bound on a
  // half-built fixture.
  if (HasFatalFailure()) return;
  SellerAccount();
  // The dictionary of the program's res folder (the test program has none of its own).
  const tstring bin = BinFolder();
  ResMgr().UseFolders(ResMgrFolders{DataFolder(), bin + u"/res", bin});
  manager.SetStoreView(&feedView);
  manager.SetAutoTaskView(&feedView);
}

// Destroying the window also destroys the page parented to it, so `page` is cleared. The manager,
// a base-class member, outlives feedView, so its views go back to the base fixture's before this
// fixture's members are destroyed.
void WorkspaceTest::TearDown() {
  window.reset();
  page = nullptr;
  manager.SetStoreView(&view);
  manager.SetAutoTaskView(&tasks);
  ManagerTest::TearDown();
}

GoodsListHost WorkspaceTest::Host() {
  // Dereferences `jobRunner` now, so a different runner must be set before the first Page call.
  return GoodsListHost{manager, scripted, files, *jobRunner, feed, {}, {}, BinFolder() + u"/res", commandPace};
}

CTbList& WorkspaceTest::Page() {
  if (!page) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    page = new CTbList(Host(), window.get());
    layout->addWidget(page);
    window->resize(1000, 600);
    window->show();
    // Keyboard shortcuts reach an active window only.
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), ui_test::kPatienceMs));
  }
  return *page;
}

// Setting `s_flags` overwrites any flags NewGoods gave; a failed store is reported but its null is
// still returned.
tag_TbGoods* WorkspaceTest::AddGoods(const GoodsSpec& spec) {
  std::unique_ptr<tag_TbGoods> goods = NewGoods();
  goods->title = linktest::T(spec.title);
  goods->uploadState = spec.state;
  goods->s_flags = spec.onMarketplace ? kGoodsOnMarketplace : 0;
  goods->approve_status = linktest::T(spec.approve);
  goods->cid = spec.cid;
  goods->seller_cids = linktest::T(spec.sellerCids);
  goods->price = linktest::T(spec.price);
  goods->num = spec.num;
  goods->outer_id = linktest::T(spec.outerId);
  tag_TbGoods* stored = manager.Goods().StoreGoods(nullptr, std::move(goods));
  EXPECT_NE(stored, nullptr);
  return stored;
}

std::vector<std::string> WorkspaceTest::ShownTitles() {
  Pump();
  feed.Drain();  // what other threads reported so far, without waiting for the next drain
  std::vector<std::string> titles;
  const CGoodsListModel* model = Page().VisibleModel();
  if (!model) return titles;
  for (int row = 0; row < model->rowCount(); ++row) titles.push_back(U8(model->RowAt(row).data.Title().toString()));
  return titles;
}

std::string WorkspaceTest::Cell(int row, int fieldId) {
  const CGoodsListModel* model = Page().VisibleModel();
  const int column = model ? model->ColumnIndexOf(fieldId) : -1;
  if (column < 0 || row >= model->rowCount()) return "<none>";
  return U8(model->data(model->index(row, column), Qt::DisplayRole).toString());
}

// Titles that match no row are ignored; each row with a matching title is checked.
void WorkspaceTest::CheckTitles(const std::vector<std::string>& titles) {
  CGoodsListModel* model = Page().VisibleModel();
  ASSERT_NE(model, nullptr);
  for (int row = 0; row < model->rowCount(); ++row)
    for (const std::string& title : titles)
      if (U8(model->RowAt(row).data.Title().toString()) == title) model->SetChecked(row, true);
}

}  // namespace workspacetest
