// The application object: the single instance, the update check's results, the timer thread, a
// start-up that ends early (nothing written), an accepted update offer (the whole stop runs, then
// the page opens), the store root's lock with the clean-up of interrupted writes and the timed
// save of changed goods, and the real program started twice and stopped by SIGTERM.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDate>
#include <QEventLoop>
#include <QFileDialog>
#include <QAbstractProxyModel>
#include <QFileSystemModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QTranslator>
#include <QTreeView>
#include <QProcessEnvironment>
#include <QFileInfo>
#include <QMessageBox>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/file_lock.h"
#include "tests/link/link_fixture.h"
#include "tests/ui/shell/shell_test_support.h"
#include "tests/ui/ui_test_app.h"
#include "tools/marketsim/server.h"
#include "tools/marketsim/update_site.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log_file.h"
#include "velqor/foundation/preferences.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/link/tb_manager.h"
#include "velqor/store/picture_store.h"
#include "velqor/ui/app/description_builder_page.h"
#include "velqor/ui/description/html_build_dlg.h"
#include "velqor/ui/description/source_edit.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/workspace/tb_pane.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/picture_store.h"
#include "velqor/ui/app/single_instance.h"
#include "velqor/ui/app/timer_thread.h"
#include "velqor/ui/app/update_check.h"
#include "velqor/ui/app/velqor_app.h"
#include "velqor/ui/shell/command_dispatcher.h"
#include "velqor/ui/shell/main_frame.h"
#include "velqor/ui/shell/main_window.h"
#include "velqor/ui/qt_file_chooser.h"

namespace {

namespace fs = std::filesystem;
using shelltest::OpenerRecorder;
using shelltest::PumpUntil;
using shelltest::ScriptedBoxes;
using shelltest::T;
using shelltest::U8;

std::string TempFolder(const char* name) {
  std::string pattern = std::string("/tmp/velqor_") + name + "_XXXXXX";
  return mkdtemp(pattern.data());
}

tstring BinFolder() { return T(VELQOR_BIN_DIR); }

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Every file below the folder with its contents.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    files[entry.path().string()] = entry.is_regular_file() ? ReadFile(entry.path().string()) : "<folder>";
  return files;
}

// The application's set-up in a test: the build's program folder, a runtime folder of the test's
// own, the boxes answered from the script.
AppSetup TestSetup(CTbManager& manager, ScriptedBoxes& boxes, const std::string& runtime) {
  AppSetup setup(manager);
  setup.runtimeFolder = QString::fromStdString(runtime);
  setup.boxes = &boxes;
  setup.programFolder = BinFolder();
  return setup;
}

std::string LogText(const std::string& storeRoot) {
  const std::string bytes = ReadFile(storeRoot + "/Log/Velqor.log");
  return platform::Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2));
}

class AppTest : public ::testing::Test {
 protected:
  AppTest() { ui_test::TestApplication(); }
  void TearDown() override {
    std::error_code ignored;
    for (const std::string& folder : folders_) fs::remove_all(folder, ignored);
  }
  std::string Folder(const char* name) {
    folders_.push_back(TempFolder(name));
    return folders_.back();
  }

 private:
  std::vector<std::string> folders_;
};

TEST_F(AppTest, SecondStartAsksTheFirstToComeForward) {
  const QString runtime = QString::fromStdString(Folder("runtime"));
  CSingleInstance first(CVelqorApp::kInstanceText, runtime);
  ASSERT_FALSE(first.ActivateRunningInstance());
  EXPECT_TRUE(QFileInfo::exists(first.LockPath()));
  std::atomic<int> activations{0};
  QString wantedRoot = QStringLiteral("<none>");
  QObject::connect(&first, &CSingleInstance::activateRequested, [&](const QString& root) {
    ++activations;
    wantedRoot = root;
  });

  std::atomic<bool> secondFoundFirst{false};
  std::atomic<bool> secondDone{false};
  std::thread second([&] {
    CSingleInstance other(CVelqorApp::kInstanceText, runtime);
    // It names the store it was started for.
    secondFoundFirst = other.ActivateRunningInstance(QStringLiteral("/数据/另一个 店"));
    secondDone = true;
  });
  EXPECT_TRUE(PumpUntil([&] { return secondDone && activations == 1; }));
  second.join();
  EXPECT_TRUE(secondFoundFirst);
  EXPECT_EQ(wantedRoot.toStdString(), "/数据/另一个 店");

  // Once the first has gone, a new start is the first again.
  first.Release();
  CSingleInstance third(CVelqorApp::kInstanceText, runtime);
  EXPECT_FALSE(third.ActivateRunningInstance());
}

TEST_F(AppTest, UpdateCheckResults) {
  marketsim::Server server;
  ASSERT_TRUE(server.Start(0));
  marketsim::UpdateSite site(server);
  ScriptedBoxes boxes;
  std::vector<tstring> accepted;
  UpdateCheck check{CVelqorApp::kBuildStamp, T(server.BaseUrl()), boxes, [&](tstring page) { accepted.push_back(page); }};

  const struct {
    std::string version;
    int answer;
    int result;
    bool asked;
  } cases[] = {
      {"2012022512303001", kIdNo, kUpdateUpToDate, false},
      {"2012022512303002", kIdNo, kUpdateDeclined, true},   // any byte that differs is a newer version
      {"1999999999999999", kIdNo, kUpdateDeclined, true},   // no ordering is applied
      {"201202251230300", kIdYes, kUpdateCheckFailed, false},   // 15 bytes
      {"20120225123030011", kIdYes, kUpdateCheckFailed, false}, // 17 bytes
      {"", kIdYes, kUpdateCheckFailed, false},
      {"2012022512309999", kIdYes, kUpdateAccepted, true},
  };
  for (const auto& c : cases) {
    site.SetVersionText(c.version);
    boxes.Answer({c.answer});
    const size_t asked = boxes.Boxes().size();
    EXPECT_EQ(CheckNewVersion(check, nullptr), c.result) << c.version;
    EXPECT_EQ(boxes.Boxes().size(), asked + (c.asked ? 1 : 0)) << c.version;
  }
  ASSERT_EQ(boxes.Boxes().size(), 3u);
  EXPECT_EQ(boxes.Boxes()[0].text, "有新版本，访问网页下载最新安装包？");
  EXPECT_EQ(boxes.Boxes()[0].type, kMbYesNo | kMbIconInformation);
  ASSERT_EQ(accepted.size(), 1u);
  EXPECT_EQ(U8(accepted[0]), server.BaseUrl() + "/velqor/download.html");

  // A stop already set, a server not set or of another scheme, and no server at all.
  platform::Event stop;
  stop.Set();
  EXPECT_EQ(CheckNewVersion(check, &stop), kUpdateCheckFailed);
  for (const char* address : {"", "ftp://127.0.0.1"}) {
    UpdateCheck other{CVelqorApp::kBuildStamp, T(address), boxes, nullptr};
    EXPECT_EQ(CheckNewVersion(other, nullptr), kUpdateCheckFailed) << address;
  }
  const std::string base = server.BaseUrl();
  server.Stop();
  UpdateCheck gone{CVelqorApp::kBuildStamp, T(base), boxes, nullptr};
  EXPECT_EQ(CheckNewVersion(gone, nullptr), kUpdateCheckFailed);
  EXPECT_EQ(boxes.Boxes().size(), 3u);
}

// The update server is the "UpdateServer" setting when set, else the plug-in's "update" host,
// which the shipped settings point at the simulator's update site.
TEST_F(AppTest, UpdateServerIsTheSettingElseThePluginsUpdateHost) {
  const char* before = getenv("PELMORA_UPDATE");
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  unsetenv("PELMORA_UPDATE");
  EXPECT_EQ(U8(UpdateServerAddress(u"", BinFolder())), "http://update.velqor.localhost:18080");
  EXPECT_EQ(U8(UpdateServerAddress(u"http://127.0.0.1:9", BinFolder())), "http://127.0.0.1:9");
  setenv("PELMORA_UPDATE", "http://127.0.0.1:7", 1);
  EXPECT_EQ(U8(UpdateServerAddress(u"", BinFolder())), "http://127.0.0.1:7");
  EXPECT_EQ(U8(UpdateServerAddress(u"", T(Folder("no-plugin-settings")))), "http://127.0.0.1:7");
  unsetenv("PELMORA_UPDATE");
  EXPECT_EQ(U8(UpdateServerAddress(u"", T(Folder("no-plugin-settings")))), "");
  if (saved) setenv("PELMORA_UPDATE", saved->c_str(), 1);
}

// A server that takes the connection and never answers: the request ends once it is stopped.
TEST_F(AppTest, AnUpdateRequestWithoutAnswerEndsWhenStopped) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  platform::Event stop;
  int connection = -1;
  std::thread silent([&] {
    connection = ::accept(listener, nullptr, nullptr);
    stop.Set();  // the request is under way and waits for an answer that never comes
  });
  ScriptedBoxes boxes;
  UpdateCheck check{CVelqorApp::kBuildStamp, T("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port))), boxes,
                    nullptr};
  EXPECT_EQ(ReadNewestVersion(check, &stop), kUpdateCheckFailed);
  silent.join();
  EXPECT_GE(connection, 0);
  ::close(connection);
  ::close(listener);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(AppTest, TimerThreadChecksOnceThenSavesThePictureIndexWhenDue) {
  setenv("VELQOR_STORE_ROOT", Folder("timer").c_str(), 1);
  ASSERT_TRUE(InitFolders());
  SetProgramClock(1330144230);
  CPictureStore pictures;
  ASSERT_TRUE(pictures.Load());
  ASSERT_TRUE(pictures.AddPicture(u"1001", u"0123456789abcdef0123456789abcdef"));
  std::atomic<int> checks{0};
  CTimerThread timer([&](AbortHandle) { ++checks; }, pictures);
  ASSERT_TRUE(timer.Start());
  const std::string index = U8(DataFolder()) + "/__pictures/Goods.txt";
  SetProgramClock(1330144230 + CPictureStore::kSaveDelaySeconds);
  EXPECT_TRUE(PumpUntil([&] { return !pictures.HasUnsavedChanges(); }));
  EXPECT_EQ(ReadFile(index), "1001:0123456789abcdef0123456789abcdef;");
  timer.Stop();
  EXPECT_FALSE(timer.Running());
  EXPECT_EQ(checks, 1);
}

TEST_F(AppTest, StoppingTheTimerThreadAbortsAnUpdateCheckStillRunning) {
  CPictureStore pictures;
  std::atomic<bool> started{false};
  std::atomic<bool> aborted{false};
  CTimerThread timer(
      [&](AbortHandle stop) {
        started = true;
        aborted = stop && stop->Wait(platform::kInfinite);
      },
      pictures);
  ASSERT_TRUE(timer.Start());
  ASSERT_TRUE(PumpUntil([&] { return started.load(); }));
  timer.Stop();
  EXPECT_TRUE(aborted);
}

TEST_F(AppTest, SecondInstanceEndsWithoutTouchingTheStore) {
  const std::string runtime = Folder("runtime");
  const std::string root = Folder("store");
  fs::create_directories(root + "/Config");
  fs::create_directories(root + "/data");
  std::ofstream(root + "/Config/Preferences.ini") << "[Brenquil]\r\nLastView=3\r\n";
  std::ofstream(root + "/data/tb_users.xml")
      << "<VelqorHelper def_account=\"a\"><TbAccount><TbUser><![CDATA[a]]></TbUser></TbAccount></VelqorHelper>";
  setenv("VELQOR_STORE_ROOT", root.c_str(), 1);
  const std::map<std::string, std::string> before = Snapshot(root);

  // The first instance answers on a thread of its own, as another process would while this one
  // waits for its answer.
  std::promise<bool> first;
  std::atomic<QEventLoop*> firstLoop{nullptr};
  std::thread firstInstance([&] {
    CSingleInstance running(CVelqorApp::kInstanceText, QString::fromStdString(runtime));
    QEventLoop loop;
    firstLoop = &loop;
    first.set_value(!running.ActivateRunningInstance());
    loop.exec();
  });
  ASSERT_TRUE(first.get_future().get()) << "the first instance did not start as the first";
  CTbManager manager(nullptr, BinFolder());
  ScriptedBoxes boxes;
  {
    CVelqorApp app(TestSetup(manager, boxes, runtime));
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(app.SecondInstance());
    EXPECT_FALSE(app.Frame());
  }
  QMetaObject::invokeMethod(firstLoop.load(), &QEventLoop::quit, Qt::QueuedConnection);
  firstInstance.join();
  EXPECT_EQ(Snapshot(root), before);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(AppTest, FoldersThatCannotBeMadeAreToldAndNothingIsWritten) {
  const std::string root = Folder("store");
  std::ofstream(root + "/Config") << "a file where the settings folder belongs";
  setenv("VELQOR_STORE_ROOT", root.c_str(), 1);
  const std::map<std::string, std::string> before = Snapshot(root);
  CTbManager manager(nullptr, BinFolder());
  ScriptedBoxes boxes;
  {
    CVelqorApp app(TestSetup(manager, boxes, Folder("runtime")));
    EXPECT_EQ(app.Run(), 1);
    EXPECT_FALSE(app.SecondInstance());
  }
  EXPECT_EQ(Snapshot(root), before);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_NE(boxes.Boxes()[0].text.find(root), std::string::npos) << boxes.Boxes()[0].text;
}

// The program speaks Chinese on a desktop whose locale is not Chinese: Qt's own buttons, file
// chooser and dates come out in Chinese once the application object exists.
TEST_F(AppTest, QtsOwnTextsAreChineseWhateverTheDesktopLocale) {
  setenv("LANG", "C", 1);
  setenv("LC_ALL", "C", 1);
  QLocale::setDefault(QLocale::c());
  CTbManager manager(nullptr, BinFolder());
  ScriptedBoxes boxes;
  CVelqorApp app(TestSetup(manager, boxes, Folder("runtime")));

  QMessageBox question(QMessageBox::Question, QString(), QStringLiteral("要现在登录吗？"), QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(question.button(QMessageBox::Yes)->text().remove(QStringLiteral("(&Y)")), QStringLiteral("是"));
  EXPECT_EQ(question.button(QMessageBox::No)->text().remove(QStringLiteral("(&N)")), QStringLiteral("否"));
  QMessageBox notice(QMessageBox::Information, QString(), QStringLiteral("提示"), QMessageBox::Ok);
  EXPECT_EQ(notice.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
  EXPECT_EQ(QLocale().toString(QDate(2000, 1, 1), QLocale::ShortFormat), QStringLiteral("2000/1/1"));
  // The program's file chooser (pictures, export, import) over a folder that holds a folder and a
  // file: its labels, its column titles, a folder's type, sizes and dates are Chinese (Qt's model
  // writes the last two in the desktop's locale, here C), and a date shows whole.
  const std::string folder = Folder("chooser");
  fs::create_directories(folder + "/图片");
  std::ofstream(folder + "/宝贝.csv") << "title\r\n";
  const std::unique_ptr<QFileDialog> chooser = NewFileDialog(nullptr, QStringLiteral("请选择CSV文件"));
  auto* fileName = chooser->findChild<QLabel*>(QStringLiteral("fileNameLabel"));
  ASSERT_NE(fileName, nullptr);
  EXPECT_FALSE(fileName->text().contains(QStringLiteral("File"))) << fileName->text().toStdString();
  auto* files = chooser->findChild<QFileSystemModel*>();
  auto* details = chooser->findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_TRUE(files && details);
  chooser->setViewMode(QFileDialog::Detail);
  chooser->setDirectory(QString::fromStdString(folder));
  chooser->show();
  QStringList titles;
  for (int column = 0; column < 4; ++column) titles << files->headerData(column, Qt::Horizontal).toString();
  EXPECT_EQ(titles.join(QLatin1Char(',')).toStdString(), "名称,体积,类型,修改日期");  // Qt's own words
  const QModelIndex subfolder = files->index(QString::fromStdString(folder + "/图片"));
  const QModelIndex file = files->index(QString::fromStdString(folder + "/宝贝.csv"));
  // The model reads the entries' types and dates on a thread of its own.
  ASSERT_TRUE(PumpUntil([&] { return !files->type(subfolder).isEmpty() && files->lastModified(file).isValid(); }));
  EXPECT_EQ(files->type(subfolder).toStdString(), "文件夹");
  // What the view shows of the file.
  auto* shown = qobject_cast<QAbstractProxyModel*>(details->model());
  const auto cell = [&](int column) { return shown ? shown->mapFromSource(file.siblingAtColumn(column)) : file.siblingAtColumn(column); };
  EXPECT_EQ(cell(1).data().toString().toStdString(), "7 字节");
  const QModelIndex date = cell(3);
  const QString dateText = date.data().toString();
  EXPECT_EQ(dateText.toStdString(), files->lastModified(file).toString(QStringLiteral("yyyy/M/d HH:mm")).toStdString());
  const int room = details->visualRect(date).width() -
                   2 * (details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1);
  EXPECT_GE(room, details->fontMetrics().horizontalAdvance(dateText)) << dateText.toStdString() << " is cut";
  chooser->reject();
  // A second application object installs nothing twice.
  const qsizetype translations = qApp->findChildren<QTranslator*>().size();
  CVelqorApp again(TestSetup(manager, boxes, Folder("runtime")));
  EXPECT_EQ(qApp->findChildren<QTranslator*>().size(), translations);
}

// The whole program in this process, against the simulator, with its own update site.
class AppRun : public linktest::LinkTest {
 protected:
  AppRun() { ui_test::TestApplication(); }
};

TEST_F(AppRun, AcceptedUpdateRunsTheWholeStopBeforeThePageOpens) {
  marketsim::UpdateSite site(sim(), "2012022512309999");
  const std::string root = getenv("VELQOR_STORE_ROOT");
  std::ofstream(root + "/Config/Preferences.ini") << "[Brenquil]\r\nUpdateServer=" << sim().BaseUrl() << "\r\n";
  // The opener notes whether the stop had written its last log line when it was called.
  OpenerRecorder opener("iconv -f UTF-16LE -t UTF-8 \"" + root +
                        "/Log/Velqor.log\" 2>/dev/null | grep -q 'Velqor正常退出' && echo stopped-before-open");
  const std::string runtime = TempFolder("runtime");
  CTbManager manager(nullptr, BinFolder());
  ScriptedBoxes boxes;
  boxes.Answer({}, kIdYes);
  {
    CVelqorApp app(TestSetup(manager, boxes, runtime));
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(U8(app.PageAfterExit()), sim().BaseUrl() + "/velqor/download.html");
  }
  ASSERT_TRUE(PumpUntil([&] { return opener.Lines().size() == 2; }));
  EXPECT_EQ(opener.Lines(),
            (std::vector<std::string>{"stopped-before-open", sim().BaseUrl() + "/velqor/download.html"}));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"有新版本，访问网页下载最新安装包？"});
  const std::string log = LogText(root);
  EXPECT_NE(log.find("Velqor启动 ver-2012022512303001"), std::string::npos);
  EXPECT_NE(log.find("Velqor正常退出"), std::string::npos);
  // The stop saved the settings (the update server is read, not saved) and the accounts file.
  EXPECT_NE(ReadFile(root + "/Config/Preferences.ini").find("TbAutoUpload"), std::string::npos);
  std::error_code ignored;
  fs::remove_all(runtime, ignored);
}

// A fresh store has no "UpdateServer" setting: the check asks the plug-in's update host, here the
// simulator's update site as in the shipped settings.
TEST_F(AppRun, AFreshInstallChecksThePluginsUpdateHost) {
  marketsim::UpdateSite site(sim());
  ChangePreferences([](tag_Preferences& p) { p.UpdateServer.clear(); });
  const std::string runtime = TempFolder("runtime");
  CTbManager manager(nullptr, BinFolder());
  ScriptedBoxes boxes;
  {
    CVelqorApp app(TestSetup(manager, boxes, runtime));
    EXPECT_EQ(app.CheckNewVersion(nullptr), kUpdateUpToDate);
    site.SetVersionText("2012022512309999");
    boxes.Answer({kIdNo});
    EXPECT_EQ(app.CheckNewVersion(nullptr), kUpdateDeclined);
  }
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"有新版本，访问网页下载最新安装包？"});
  std::error_code ignored;
  fs::remove_all(runtime, ignored);
}

// One program per store: while another program holds the store root's lock a start says so and
// writes nothing; a start that holds it removes what interrupted atomic writes left, and writes a
// record the seller changed without waiting for the exit.
TEST_F(AppRun, OneProgramPerStoreLeftoversGoAndChangesAreWrittenSoon) {
  const std::string root = getenv("VELQOR_STORE_ROOT");
  const std::string lockPath = root + "/Velqor.lock";
  const std::string leftover = root + "/data/.tb_users.xml.4242.0.1f2e.tmp";
  const std::string notLeftover = root + "/data/.notes.tmp";
  std::ofstream(leftover) << "half of a write";
  std::ofstream(notLeftover) << "not the writer's";
  ASSERT_TRUE(platform::IsAtomicWriteTempName(fs::path(leftover).filename().string()));
  std::vector<std::string> runtimes{TempFolder("runtime"), TempFolder("runtime")};

  {
    const std::unique_ptr<platform::FileLock> other = platform::FileLock::TryLock(lockPath);
    ASSERT_TRUE(other);
    const std::map<std::string, std::string> before = Snapshot(root);
    CTbManager manager(nullptr, BinFolder());
    ScriptedBoxes boxes;
    {
      CVelqorApp app(TestSetup(manager, boxes, runtimes[0]));
      EXPECT_EQ(app.Run(), 1);
      EXPECT_FALSE(app.SecondInstance());
      EXPECT_FALSE(app.Frame());
    }
    EXPECT_EQ(Snapshot(root), before);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("正被另一个Velqor程序使用"), std::string::npos) << boxes.Texts()[0];
    EXPECT_NE(boxes.Texts()[0].find(root), std::string::npos) << boxes.Texts()[0];
  }

  CTbManager manager(nullptr, BinFolder());
  ScriptedBoxes boxes;
  CVelqorApp app(TestSetup(manager, boxes, runtimes[1]));
  ASSERT_TRUE(app.InitInstance());
  EXPECT_TRUE(PumpUntil([&] { return !fs::exists(leftover); }));
  EXPECT_TRUE(fs::exists(notLeftover));
  EXPECT_FALSE(platform::FileLock::TryLock(lockPath)) << "the running program holds the store";
  EXPECT_EQ(errno, EWOULDBLOCK);

  // A change made on the user-interface thread reaches the disk while the program runs.
  ASSERT_TRUE(PumpUntil([&] { return app.Frame()->MainWindow() && app.Frame()->MainWindow()->ManagerStarted(); }));
  ASSERT_TRUE(CreateUserFolders(u"店铺"));
  tag_TbUser* account = manager.Accounts().FindOrAddUser(u"店铺");
  auto made = std::make_unique<tag_TbGoods>();
  SetGoodsField(kFieldNumIid, u"7300001", *made);
  tag_TbGoods* record = manager.Goods().AddUserGoods(account, std::move(made), false);
  ASSERT_NE(record, nullptr);
  const std::string goodsFile = U8(*GoodsFilePath(*record));
  EXPECT_FALSE(fs::exists(goodsFile));
  record->title = u"改过的宝贝";
  StampGoods(*record);
  EXPECT_TRUE(PumpUntil([&] {
    const std::unique_ptr<tag_TbGoods> onDisk = LoadGoodsCsv(T(goodsFile));
    return onDisk && onDisk->title == u"改过的宝贝";
  }));
  EXPECT_TRUE(boxes.Texts().empty());

  // A second start meant for another store brings this window forward, which says which store
  // it has open.
  std::atomic<bool> secondDone{false};
  std::thread second([&] {
    CSingleInstance other(CVelqorApp::kInstanceText, QString::fromStdString(runtimes[1]));
    EXPECT_TRUE(other.ActivateRunningInstance(QStringLiteral("/别的/数据")));
    secondDone = true;
  });
  QMessageBox* notice = nullptr;
  EXPECT_TRUE(PumpUntil([&] {
    notice = app.Frame()->findChild<QMessageBox*>(QStringLiteral("otherStoreNotice"));
    return secondDone && notice;
  }));
  second.join();
  if (notice) {
    EXPECT_NE(notice->text().toStdString().find("打开的数据文件夹是“" + root + "”"), std::string::npos);
    EXPECT_NE(notice->text().toStdString().find("/别的/数据"), std::string::npos);
  }

  app.ExitInstance();
  EXPECT_TRUE(platform::FileLock::TryLock(lockPath)) << "given back at the end";
  std::error_code ignored;
  for (const std::string& runtime : runtimes) fs::remove_all(runtime, ignored);
}

// The leftovers of interrupted writes are swept off the window thread while the start-up job
// loads the store: a leftover of a goods file beside the record, holding a whole record of another
// id, is never loaded and goes, and the record's own file stays.
TEST_F(AppRun, ALeftoverBesideARecordIsSweptWhileTheStoreLoadsAndNeverLoaded) {
  const std::string root = getenv("VELQOR_STORE_ROOT");
  const std::string goods = root + "/data/店铺/Goods";
  fs::create_directories(goods);
  CTbManager manager(nullptr, BinFolder());
  manager.LoadColumnSets();
  const auto writeRecord = [&](const std::string& path, const char16_t* id, const char16_t* title) {
    tag_TbGoods record;
    SetGoodsField(kFieldNumIid, id, record);
    record.title = title;
    return WriteGoodsCsv(manager.ColumnSets().goodsKeys, T(path), record);
  };
  // Named as a write of another process that a crash cut short.
  const std::string leftover = goods + "/.7300001.csv." + std::to_string(getpid() + 1) + ".0.1f2e.tmp";
  ASSERT_TRUE(writeRecord(goods + "/7300001.csv", u"7300001", u"宝贝"));
  ASSERT_TRUE(writeRecord(leftover, u"7300002", u"写了一半的宝贝"));
  ASSERT_TRUE(platform::IsAtomicWriteTempName(fs::path(leftover).filename().string()));

  ScriptedBoxes boxes;
  CVelqorApp app(TestSetup(manager, boxes, TempFolder("runtime")));
  ASSERT_TRUE(app.InitInstance());
  ASSERT_TRUE(PumpUntil([&] { return manager.HasTbProc(); })) << "the start-up job did not end";
  EXPECT_TRUE(PumpUntil([&] { return !fs::exists(leftover); }));
  EXPECT_TRUE(fs::exists(goods + "/7300001.csv"));
  tag_TbUser* account = manager.Accounts().FindTbUser(u"店铺");
  ASSERT_NE(account, nullptr);
  {
    std::lock_guard lock(account->goodsLock);
    ASSERT_EQ(account->goods.size(), 1u);
    EXPECT_EQ(account->goods[0]->num_iid, u"7300001");
  }
  EXPECT_TRUE(boxes.Texts().empty());
  app.ExitInstance();
}

// The start-up job reads the picture index with the goods, after the main window is made; the
// description builder, whose web view holds the window thread for long, is made only when it is
// first needed. Shown for the first time, the description page says at once that it is opening,
// keeps what it is handed meanwhile, and makes the builder once that word was painted.
TEST_F(AppRun, ThePictureIndexIsReadByTheStartUpJobAndTheBuilderMadeWhenNeeded) {
  const std::string root = getenv("VELQOR_STORE_ROOT");
  fs::create_directories(root + "/data/__pictures");
  std::ofstream(root + "/data/__pictures/Goods.txt", std::ios::binary) << "9100001:0123456789abcdef0123456789abcdef;";
  const std::string runtime = TempFolder("runtime");
  CTbManager manager(nullptr, BinFolder());
  ScriptedBoxes boxes;
  CVelqorApp app(TestSetup(manager, boxes, runtime));
  ASSERT_TRUE(app.InitInstance());
  // The manager thread starts once the start-up job is done.
  ASSERT_TRUE(PumpUntil([&] { return manager.HasTbProc(); }));
  const PicGoodsList index = manager.Pictures().CopyIndex();
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index[0].key, u"9100001");
  EXPECT_EQ(index[0].ids, std::vector<tstring>{u"0123456789abcdef0123456789abcdef"});

  auto* page = app.Frame()->findChild<CDescriptionBuilderPage*>();
  auto* pane = app.Frame()->findChild<CTbPane*>();
  ASSERT_TRUE(page && pane);
  EXPECT_FALSE(page->HasBuilder());
  ASSERT_TRUE(pane->HandleCommand(workspace_ids::kShowHtml));
  // Handed a description, then (as a new record's first save does) its goods.
  page->ShowDescription(DescriptionToShow{9100002, u"<p>先交给页面的描述</p>", 0, 0});
  page->SetGoodsId(9100001);
  EXPECT_EQ(page->GoodsId(), 9100001);
  const QPointer<QLabel> opening = page->findChild<QLabel*>(QStringLiteral("webViewOpening"));
  ASSERT_NE(opening, nullptr);
  EXPECT_TRUE(opening->isVisible());
  EXPECT_EQ(opening->text().toStdString(), "正在打开网页，请稍候……");
  EXPECT_FALSE(page->HasBuilder()) << "made before the word could be seen";

  ASSERT_TRUE(PumpUntil([&] { return page->HasBuilder(); }));
  EXPECT_FALSE(opening && opening->isVisible());
  EXPECT_EQ(page->Builder().GoodsId(), 9100001) << "the builder lost the goods handed over before it was made";
  EXPECT_EQ(U8(page->Builder().SourceEditor()->Text()), "<p>先交给页面的描述</p>");

  app.ExitInstance();
  std::error_code ignored;
  fs::remove_all(runtime, ignored);
}

// A store whose lock file cannot be made (here its name points into a folder that does not
// exist; a network file system without locks fails alike): the program runs, but the seller is
// told, with the reason in Chinese, that a second program would not be kept off the store, and the
// log says so in the system's own words.
TEST_F(AppRun, AStoreThatCannotBeLockedIsToldAndLogged) {
  const std::string root = getenv("VELQOR_STORE_ROOT");
  fs::create_symlink("/nonexistent-velqor-folder/Velqor.lock", root + "/Velqor.lock");
  ProgramLog().Close();  // an earlier test's program may have left it open on its own store
  const std::string runtime = TempFolder("runtime");
  CTbManager manager(nullptr, BinFolder());
  ScriptedBoxes boxes;
  {
    CVelqorApp app(TestSetup(manager, boxes, runtime));
    ASSERT_TRUE(app.InitInstance());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    const std::string told = boxes.Texts()[0];
    EXPECT_NE(told.find("无法锁定数据文件夹“" + root + "”：" + U8(GetSystemErrorText(ENOENT))), std::string::npos) << told;
    EXPECT_NE(told.find("无法阻止另一个Velqor程序同时打开"), std::string::npos) << told;
    EXPECT_EQ(told.find(std::strerror(ENOENT)), std::string::npos) << "the system's own text is for the log";
    app.ExitInstance();
  }
  const std::string log = LogText(root);
  EXPECT_NE(log.find("无法锁定，未受保护"), std::string::npos) << log;
  EXPECT_NE(log.find(U8(GetSystemErrorLogText(ENOENT))), std::string::npos) << log;
  std::error_code ignored;
  fs::remove_all(runtime, ignored);
}

// A settings file a crash left as zeros: the start keeps it aside and says so once, in Chinese and
// in the log; the program runs on the defaults and its stop writes a new file beside the kept one.
TEST_F(AppRun, ADamagedSettingsFileIsKeptAsideAndToldOnce) {
  const std::string root = getenv("VELQOR_STORE_ROOT");
  const std::string settings = root + "/Config/Preferences.ini";
  const std::string zeros(2048, '\0');
  std::ofstream(settings, std::ios::binary) << zeros;
  ProgramLog().Close();  // an earlier test's program may have left it open on its own store
  const std::string runtime = TempFolder("runtime");
  CTbManager manager(nullptr, BinFolder());
  ScriptedBoxes boxes;
  {
    CVelqorApp app(TestSetup(manager, boxes, runtime));
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"设置文件 Preferences.ini 已损坏，无法读取。原文件已保留为 " + root +
                                                      "/Config/Preferences.damaged.ini；本次运行使用默认设置，"
                                                      "退出时将保存新的设置文件。"});
    app.ExitInstance();
  }
  EXPECT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(ReadFile(root + "/Config/Preferences.damaged.ini"), zeros);
  EXPECT_NE(ReadFile(settings).find("[TbSetup]"), std::string::npos) << "the stop wrote a new settings file";
  const std::string log = LogText(root);
  EXPECT_NE(log.find("Preferences.ini is damaged; kept as " + root + "/Config/Preferences.damaged.ini"), std::string::npos)
      << log;
  std::error_code ignored;
  fs::remove_all(runtime, ignored);
}

// The real program, twice: the second start quits at once without making its store, and the
// first closes the normal way on SIGTERM.
TEST_F(AppTest, ProgramStartedTwiceAndStoppedBySigterm) {
  const std::string runtime = Folder("runtime");
  const std::string first = Folder("store");
  const std::string second = Folder("other") + "/never-made";
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime));
  // Nothing answers on the marketplace's hosts: the manager thread's requests fail at once.
  environment.insert(QStringLiteral("PELMORA_GATEWAY"), QStringLiteral("http://127.0.0.1:9"));
  // The program shows WebEngine's views. Under the test build's sanitizers: WebEngine's own
  // library frees some objects through a pointer of another type, and keeps some (as does
  // fontconfig) until the process ends; everything else is checked.
  const std::string suppressions = runtime + "/leaks.supp";
  std::ofstream(suppressions) << "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n";
  QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
  environment.insert(QStringLiteral("ASAN_OPTIONS"),
                     asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("new_delete_type_mismatch=0"));
  environment.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=") + QString::fromStdString(suppressions));
  const auto start = [&](QProcess& process, const std::string& storeRoot) {
    environment.insert(QStringLiteral("VELQOR_STORE_ROOT"), QString::fromStdString(storeRoot));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(VELQOR_BIN_DIR "/velqor"), {});
  };
  QProcess program;
  start(program, first);
  ASSERT_TRUE(program.waitForStarted(ui_test::kPatienceMs));
  ASSERT_TRUE(PumpUntil([&] { return LogText(first).find("Velqor启动") != std::string::npos; }));

  QProcess again;
  start(again, second);
  ASSERT_TRUE(again.waitForFinished(ui_test::kPatienceMs));
  EXPECT_EQ(again.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(again.exitCode(), 0);
  EXPECT_FALSE(fs::exists(second));
  EXPECT_EQ(program.state(), QProcess::Running);

  ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
  ASSERT_TRUE(program.waitForFinished(ui_test::kPatienceMs));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_NE(LogText(first).find("Velqor正常退出"), std::string::npos);
  EXPECT_TRUE(fs::exists(first + "/Config/Preferences.ini"));
}

}  // namespace
