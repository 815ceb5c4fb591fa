/*
 * Prepares each panes test. After the shell fixture's set-up, it empties the program-wide caches
 * and writes the seller's category, postage and shop-directory tables as GB936 CSV files into the
 * account's folder. It then builds the main window with the real pane area and a recording view
 * area; the factory lambdas keep both in the fixture's fields as the window creates them. The
 * start-up timer is stopped, and free helpers flatten tree texts and click items.
 */
#include "tests/ui/panes/panes_fixture.h"

#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "platform/codepage.h"
#include "velqor/foundation/folders.h"
#include "velqor/link/tb_manager.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/panes/tb_manager_bar.h"
#include "velqor/ui/panes/tb_on_library.h"
#include "velqor/ui/panes/tb_on_sale.h"
#include "velqor/ui/shell/main_window.h"

namespace panestest {

namespace fs = std::filesystem;

namespace {

// Writes in binary so the "\r\n" line ends stay as given; an existing file of that name is
// replaced.
void WriteAccountFile(const std::string& name, tstring_view text) {
  const fs::path path = fs::path(U8(DataFolder())) / linktest::kSeller / name;
  std::ofstream(path, std::ios::binary) << platform::Utf16ToGb936(text);
}

// A child of a top-level item is stored after two blanks, its own children after four.
void AddTexts(const QTreeWidgetItem& item, int level, std::vector<std::string>& texts) {
  texts.push_back(std::string(static_cast<size_t>(level) * 2, ' ') + item.text(0).toStdString());
  for (int i = 0; i < item.childCount(); ++i) AddTexts(*item.child(i), level + 1, texts);
}

}  // namespace

void PanesTest::SetUp() {
  ShellTest::SetUp();
  if (HasFatalFailure()) return;
  // The program-wide caches outlive a test; each test starts from its own store.
  TbResMgr().FreeTbResCaches();
  ResMgr().FreeUserCategories();
  ResMgr().ClearUserPostages(T(linktest::kSeller));
  WriteFixtureTables();
  MakeWindow();
}

void PanesTest::WriteFixtureTables() {
  WriteAccountFile("tb_Category.csv", u"\"Id\",\"Name\"\r\n\"101\",\"女装>>连衣裙\"\r\n\"102\",\"数码>>耳机\"\r\n");
  WriteAccountFile("postage.csv", u"\"id\",\"name\",\"memo\"\r\n\"1001\",\"包邮\",\"\"\r\n\"1002\",\"江浙沪5元\",\"偏远除外\"\r\n");
  WriteAccountFile("tb_shopdir.csv", u"\"id\",\"pid\",\"name\",\"sort\"\r\n\"11\",\"0\",\"连衣裙\",\"1\"\r\n"
                                     u"\"12\",\"0\",\"外套\",\"2\"\r\n\"13\",\"12\",\"风衣\",\"1\"\r\n");
}

void PanesTest::MakeWindow() {
  ShellAreas areas;
  const PaneAreaFactory panes = MakePaneAreaFactory(manager, *bridge, *bridge, BinFolder());
  areas.panes = [this, panes](QWidget* parent, const ShellServices& services) {
    IPaneArea* made = panes(parent, services);
    // Kept as a CPaneArea so OnSale, Library and Manager can reach its panes; the window owns it.
    area = static_cast<CPaneArea*>(made);
    return made;
  };
  areas.views = [this](QWidget* parent, const ShellServices&) -> IViewArea* {
    views = new RecordingViews(parent);
    return views;
  };
  MakeFrame(std::move(areas));
  // Found by its object name, the number of kTimerStartup; if no such timer exists, nothing is
  // stopped.
  if (auto* startup = frame->MainWindow()->findChild<QTimer*>(QString::number(kTimerStartup))) startup->stop();
  // Delivers the events posted while the window was built.
  PumpPosted();
}

void PanesTest::SelectSeller() {
  manager.Accounts().SelectUser(T(linktest::kSeller));
  // Lets what the selection posted reach the panes before the test goes on.
  PumpPosted();
}

CTbOnSale& PanesTest::OnSale() const { return area->OnSale(); }
CTbOnLibrary& PanesTest::Library() const { return area->Library(); }
CTbManagerBar& PanesTest::Manager() const { return area->Manager(); }

std::vector<std::string> ItemTexts(const QTreeWidget& tree) {
  std::vector<std::string> texts;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) AddTexts(*tree.topLevelItem(i), 0, texts);
  return texts;
}

std::vector<std::string> ChildTexts(const QTreeWidgetItem& item) {
  std::vector<std::string> texts;
  for (int i = 0; i < item.childCount(); ++i) texts.push_back(item.child(i)->text(0).toStdString());
  return texts;
}

void ClickItem(QTreeWidgetItem& item, Qt::MouseButton button) {
  QTreeWidget* tree = item.treeWidget();
  // Scrolling first puts the item's rectangle inside the viewport, so the click at its centre hits
  // it.
  tree->scrollToItem(&item);
  QTest::mouseClick(tree->viewport(), button, {}, tree->visualItemRect(&item).center());
}

}  // namespace panestest
