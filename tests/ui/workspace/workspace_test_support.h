#pragma once
// What the workspace tests share: scripted message boxes and file choosers, the window's side of
// the core played by the goods list feed (as the bridge will forward to it), waiting on the event
// loop for a condition, and a fixture with the goods list page over a manager bound to the real
// plug-in and the in-process simulator, on a temporary store with the seller's account current.
#include "tests/ui/ui_test_app.h"
#include <gtest/gtest.h>

#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/link/test_link_manager_support.h"
#include "velqor/foundation/file_chooser.h"
#include "velqor/foundation/prompt.h"
#include "velqor/link/auto_tasks.h"
#include "velqor/store/store_view.h"
#include "velqor/ui/workspace/goods_list_feed.h"
#include "velqor/ui/workspace/goods_list_host.h"
#include "tests/ui/workspace/feed_view.h"

class CTbList;
class QWidget;

namespace workspacetest {

// Message boxes answered from a script, then with `otherwise`; every box is kept.
class ScriptedPrompt final : public IPrompt {
 public:
  struct Box {
    tstring text;
    tstring caption;
    unsigned type = 0;
  };
  void Answer(std::vector<int> answers, int otherwise = kIdNo);
  int MessageBox(tstring_view text, tstring_view caption, unsigned type) override;
  std::vector<Box> Boxes() const;
  std::vector<std::string> Texts() const;  // UTF-8, in order
  void Clear();

 private:
  mutable std::mutex lock_;
  std::deque<int> answers_;
  int otherwise_ = kIdNo;
  std::vector<Box> boxes_;
};

// File and folder choosers answered from a script; a chooser asked with nothing scripted is closed.
class ScriptedFiles final : public IFileChooser {
 public:
  std::deque<std::optional<tstring>> answers;
  std::vector<tstring> filters;  // of every file chooser asked

  std::optional<tstring> ChooseSaveFile(tstring_view filter) override;
  std::optional<tstring> ChooseOpenFile(tstring_view filter, tstring_view title) override;
  std::optional<tstring> ChooseFolder() override;

 private:
  std::optional<tstring> Next();
};

using ui_test::PumpUntil;
// Delivers what is queued for the user-interface thread now.
void Pump();

// UTF-8 of a QString and of the core's text.
std::string U8(const QString& text);
QString Q(const char* utf8);

// A goods record's fields a test sets.
struct GoodsSpec {
  const char* title = "宝贝";
  int32_t state = 1;
  bool onMarketplace = false;
  const char* approve = "";
  int32_t cid = 0;
  const char* sellerCids = "";
  const char* price = "10.00";
  int32_t num = 1;
  const char* outerId = "";
};

// The goods list page over a manager against the simulator. The store view and the task view of
// the manager are the feed's (FeedView); the page sits in a shown top window.
class WorkspaceTest : public managertest::ManagerTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The page (made on first use, so a test can fill the store first).
  CTbList& Page();
  // A record of the seller's account, stored through the manager (files written, counted).
  tag_TbGoods* AddGoods(const GoodsSpec& spec);
  // The shown rows' titles, in row order (of the visible report), once what other threads reported
  // so far is applied.
  std::vector<std::string> ShownTitles();
  // The text of the visible report's cell in the column of that field.
  std::string Cell(int row, int fieldId);
  // Checks the visible report's rows whose titles are given.
  void CheckTitles(const std::vector<std::string>& titles);
  GoodsListHost Host();

  CGoodsListFeed feed{manager.Accounts()};
  FeedView feedView{feed};
  ScriptedPrompt scripted;
  ScriptedFiles files;
  // The page's wait dialogs (the headless runner unless a test sets another before the page is
  // made) and the pace of its commands' slices.
  IJobRunner* jobRunner = &jobs;
  SlicePace commandPace;
  std::unique_ptr<QWidget> window;
  CTbList* page = nullptr;
};

}  // namespace workspacetest
