// The store's folder tree, the path builders and temporary names.
#include "velqor/foundation/folders.h"

#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "platform/library.h"
#include "test_folders_support.h"

namespace {

using foundation_test::ScopedEnv;
using foundation_test::TempFolderTest;
using foundation_test::WriteBytes;
namespace fs = std::filesystem;

// Turns the library's UTF-16 paths into UTF-8 so they can be compared with Path() results and
// std::filesystem strings.
std::string Narrow(const tstring& text) { return platform::Utf16ToUtf8(text); }

// These are the subfolders that every successful InitFolders must leave below the store root. The
// loops stream each entry so a failure names the folder that is missing.
const char* const kFixedTree[] = {"Config", "Log", "TMP", "data", "data/__pictures",
                                  "tbsx", "tbsx/TbProperties", "tbsx/TbValues", "data/Market"};

// Adds a ScopedEnv beside the temporary folder, so every variable a test sets or unsets is put
// back after it.
class Folders : public TempFolderTest {
 protected:
  ScopedEnv env_;
};

TEST_F(Folders, AGivenStoreRootIsMadeLevelByLevelWithTheFixedTree) {
  // The root holds a space and does not exist yet, so InitFolders has to create every level below
  // the temporary folder.
  const std::string root = Path("Program Files/Halcyra_Store");
  // The root is given with a trailing slash, but StoreRoot is expected without it, so the final
  // separator is dropped.
  env_.Set("VELQOR_STORE_ROOT", root + "/");
  ASSERT_TRUE(InitFolders());

  EXPECT_EQ(Narrow(StoreRoot()), root);
  EXPECT_EQ(Narrow(DataFolder()), root + "/data");
  // The program and res folders follow the executable's directory, whatever the store root is.
  EXPECT_EQ(Narrow(ProgramFolder()), platform::ProgramDirectory());
  EXPECT_EQ(Narrow(ResFolder()), platform::ProgramDirectory() + "/res");
  // When the root comes from the variable, no maker documents folder is set.
  EXPECT_TRUE(MakerDocumentsFolder().empty());
  for (const char* sub : kFixedTree) EXPECT_TRUE(fs::is_directory(root + "/" + sub)) << sub;
  // Market is made but nothing is put into it.
  EXPECT_TRUE(fs::is_empty(root + "/data/Market"));
}

TEST_F(Folders, WithoutAGivenRootTheStoreLivesInTheDocumentsFolder) {
  env_.Unset("VELQOR_STORE_ROOT");
  // HOME and XDG_CONFIG_HOME point into the temporary folder, so the user-dirs file read is the
  // one written below and nothing outside the test is touched.
  env_.Set("HOME", Path("home"));
  env_.Set("XDG_CONFIG_HOME", Path("config"));
  fs::create_directories(dir_ / "config");
  // The file also holds a comment and a desktop entry; only the documents entry decides, with
  // $HOME replaced by the HOME set above.
  WriteBytes(Path("config/user-dirs.dirs"),
             "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\nXDG_DOCUMENTS_DIR=\"$HOME/文档\"\n");
  ASSERT_TRUE(InitFolders());

  const std::string documents = Path("home/文档");
  // The store root and the maker folder are made side by side inside the documents folder.
  EXPECT_EQ(Narrow(StoreRoot()), documents + "/Halcyra_Store");
  EXPECT_EQ(Narrow(MakerDocumentsFolder()), documents + "/Halcyra");
  EXPECT_TRUE(fs::is_directory(documents + "/Halcyra"));
  EXPECT_TRUE(fs::is_empty(documents + "/Halcyra"));
  for (const char* sub : kFixedTree) EXPECT_TRUE(fs::is_directory(documents + "/Halcyra_Store/" + sub)) << sub;
}

TEST_F(Folders, AStartWhoseFoldersCannotBeMadeFailsAndSetsNothing) {
  env_.Set("VELQOR_STORE_ROOT", Path("good"));
  // A first good start sets the texts that the failing starts below must leave as they are.
  ASSERT_TRUE(InitFolders());

  // A plain file named "file" stands where a folder level is needed, so file/store cannot be
  // created.
  WriteBytes(Path("file"), "in the way");
  env_.Set("VELQOR_STORE_ROOT", Path("file/store"));
  EXPECT_FALSE(InitFolders());
  EXPECT_EQ(Narrow(StoreRoot()), Path("good"));  // the earlier texts stand

  fs::create_directories(dir_ / "blocked");
  // Here the root itself can be made, but a file takes the name of one fixed subfolder, so the
  // start fails partway through the tree.
  WriteBytes(Path("blocked/Log"), "a file where the log folder belongs");
  env_.Set("VELQOR_STORE_ROOT", Path("blocked"));
  EXPECT_FALSE(InitFolders());

  // A root whose deepest folder would not fit is refused before anything is made.
  std::string deep = Path("long");
  while (deep.size() + std::string("/tbsx/TbProperties").size() <= kMaxPathLength) deep += "/" + std::string(20, 'r');
  // The loop adds 20-character levels while the root plus "/tbsx/TbProperties" still fits, so it
  // ends as soon as that deepest fixed folder would pass kMaxPathLength.
  env_.Set("VELQOR_STORE_ROOT", deep);
  EXPECT_FALSE(InitFolders());
  // Not even the first level is made, so the length check comes before any folder is created.
  EXPECT_FALSE(fs::exists(Path("long")));
}

TEST_F(Folders, AccountFoldersAreMadeOnlyForSafeNames) {
  env_.Set("VELQOR_STORE_ROOT", Path("store"));
  ASSERT_TRUE(InitFolders());
  // Non-ASCII letters, digits and an underscore make a safe account name.
  ASSERT_TRUE(CreateUserFolders(u"小店铺_2012"));
  // Each account gets these four subfolders below data.
  for (const char* sub : {"Goods", "desc", "descimage", "descimagemap"})
    EXPECT_TRUE(fs::is_directory(Path("store/data/小店铺_2012/") + sub)) << sub;
  EXPECT_TRUE(CreateUserFolders(u"小店铺_2012"));  // again: nothing to do, still fine

  // The refused names are the empty name, the dot names, separators of either kind, any name
  // holding "..", and one holding a control character.
  for (const char16_t* bad : {u"", u".", u"..", u"../outside", u"a/b", u"a\\b", u"x..y", u"line\nbreak"}) {
    EXPECT_FALSE(CreateUserFolders(bad)) << Narrow(bad);
  }
  // Passing the length 8 keeps the embedded NUL, which the constructor taking only the pointer
  // would stop at.
  EXPECT_FALSE(CreateUserFolders(tstring(u"nul\0byte", 8)));
  EXPECT_FALSE(fs::exists(Path("store/outside")));
  std::set<std::string> accounts;
  for (const auto& entry : fs::directory_iterator(Path("store/data"))) accounts.insert(entry.path().filename().string());
  // Only the two fixed subfolders and the one safe account exist below data, so no refused name
  // made a folder.
  EXPECT_EQ(accounts, (std::set<std::string>{"Market", "__pictures", "小店铺_2012"}));
}

TEST_F(Folders, CreateFolderPathMakesEveryMissingLevel) {
  // The trailing separator is accepted, and all three missing levels are made in one call.
  EXPECT_TRUE(CreateFolderPath(WidePath("a/b/c/")));
  EXPECT_TRUE(fs::is_directory(Path("a/b/c")));
  EXPECT_TRUE(CreateFolderPath(WidePath("a/b/c/d")));
  EXPECT_TRUE(fs::is_directory(Path("a/b/c/d")));
  WriteBytes(Path("a/file"), "x");
  // A file on the way makes the call fail; the file is not replaced.
  EXPECT_FALSE(CreateFolderPath(WidePath("a/file/sub")));
}

TEST_F(Folders, CreateFolderPathBelowMakesNothingOutsideItsBaseNorWithoutIt) {
  fs::create_directories(Path("store"));
  // Missing levels between an existing base and the target are made.
  EXPECT_TRUE(CreateFolderPathBelow(WidePath("store"), WidePath("store/tbsx/TbValues")));
  EXPECT_TRUE(fs::is_directory(Path("store/tbsx/TbValues")));
  // The base itself counts as lying below the base.
  EXPECT_TRUE(CreateFolderPathBelow(WidePath("store"), WidePath("store")));
  // "storeroom" begins with the text "store" but is not inside it, so the check compares whole
  // levels, not string prefixes.
  EXPECT_FALSE(CreateFolderPathBelow(WidePath("store"), WidePath("storeroom/a")));
  EXPECT_FALSE(fs::exists(Path("storeroom")));
  // The store moved away: nothing of it is made again.
  fs::rename(Path("store"), Path("moved"));
  // Once the base no longer exists, the call refuses instead of making the base again with its
  // subfolders.
  EXPECT_FALSE(CreateFolderPathBelow(WidePath("store"), WidePath("store/tbsx/TbProperties")));
  EXPECT_FALSE(fs::exists(Path("store")));
}

TEST_F(Folders, APathThatDoesNotFitIsRefusedNotCut) {
  // fits is two characters under the limit, so "/" + fits is one under, and adding "y" reaches
  // kMaxPathLength exactly.
  const tstring fits(kMaxPathLength - 2, u'x');
  // An empty argument still formats; the result is the separator followed by fits.
  EXPECT_EQ(FormatPath(u"%s/%s", u"", fits), u"/" + fits);
  EXPECT_EQ(FormatPath(u"/%s", fits + u"y"), u"/" + fits + u"y");  // exactly the limit
  // One character past the limit gives an empty optional, not a shortened path.
  EXPECT_FALSE(FormatPath(u"/%s", fits + u"yz"));
  EXPECT_EQ(FormatPath(u"%s/Config/Preferences.ini", u"/store"), u"/store/Config/Preferences.ini");

  tstring copy = u"unchanged";
  // The formatted path is both returned and stored through the pointer.
  EXPECT_EQ(FormatPathCopy(&copy, u"%s/zone.csv", u"/res"), u"/res/zone.csv");
  EXPECT_EQ(copy, u"/res/zone.csv");
  copy = u"unchanged";
  // On overflow the target keeps its old text.
  EXPECT_FALSE(FormatPathCopy(&copy, u"/%s", tstring(kMaxPathLength, u'x')));
  EXPECT_EQ(copy, u"unchanged");
}

TEST_F(Folders, TemporaryNamesAreInTheStoreAndNeverRepeat) {
  env_.Set("VELQOR_STORE_ROOT", Path("store"));
  ASSERT_TRUE(InitFolders());
  // The store path is escaped for regex special characters so it matches as literal text. The name
  // must then be TMP/~ followed by two runs of at least four lower-case hex digits and .tmp.
  const std::regex shape(std::regex_replace(Path("store"), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                         R"(/TMP/~[0-9a-f]{4,}[0-9a-f]{4,}\.tmp)");

  tstring copy;
  // The copy parameter receives the same name that is returned.
  const std::optional<tstring> first = NewTempFileName(&copy);
  ASSERT_TRUE(first);
  EXPECT_EQ(copy, *first);
  EXPECT_TRUE(std::regex_match(Narrow(*first), shape)) << Narrow(*first);
  // Only a name is made; no file is created for it.
  EXPECT_FALSE(fs::exists(Narrow(*first)));

  // Many names within the same milliseconds, on several threads at once.
  std::vector<std::vector<tstring>> perThread(4);
  // Four threads draw 500 names each at the same time.
  std::vector<std::thread> threads;
  for (auto& names : perThread)
    threads.emplace_back([&names] {
      // A failed call puts an empty string here, which the final check catches.
      for (int i = 0; i < 500; ++i) names.push_back(NewTempFileName().value_or(u""));
    });
  for (auto& t : threads) t.join();
  std::set<tstring> all{*first};
  for (const auto& names : perThread) all.insert(names.begin(), names.end());
  // A set size of 1 + 4 × 500 = 2001 means no name repeated, either across the threads or with the
  // first name.
  EXPECT_EQ(all.size(), 1u + 4 * 500);
  EXPECT_FALSE(all.count(u""));
}

}  // namespace
