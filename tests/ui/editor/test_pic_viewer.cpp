// The picture strip: local files in slots (named by their digest, decoded by the image library,
// a larger picture reduced to its top-left square), the slot menu with its commands, a chosen file
// that cannot be read or is no whole JPEG told with its reason, pictures of the picture space
// downloaded from an address the simulator serves (refused and told when they are none), and a
// read-only strip that takes no command.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "tests/ui/editor/editor_test_support.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/md5_file.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/foundation/text_fields.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/editor/pic_viewer.h"
#include "velqor/ui/qt_text.h"

namespace editortest {
namespace {

using namespace editor_ids;

tstring DigestOf(std::string_view bytes) { return DigestToHex(Md5Buffer(bytes).data(), false); }

class PicViewerTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    if (HasFatalFailure()) return;
    strip = std::make_unique<CPicViewer>(services, kIdItemPictureStrip);
    strip->SetSlotCount(5);
    strip->setEnabled(true);
  }
  void TearDown() override {
    strip.reset();
    EditorTest::TearDown();
  }

  // "id enabled" of each action of the slot's menu.
  std::vector<std::string> Menu(int slot) {
    std::vector<std::string> actions;
    const std::unique_ptr<QMenu> menu = strip->BuildSlotMenu(slot);
    for (QAction* action : menu->actions())
      actions.push_back(std::to_string(action->data().toInt()) + (action->isEnabled() ? " on" : " off") + " " +
                        action->text().toStdString());
    return actions;
  }

  std::unique_ptr<CPicViewer> strip;
};

// The strip draws its two corner pictures inside its border, whatever its width.
TEST_F(PicViewerTest, TheCornerPicturesStandInsideTheTopCorners) {
  const QColor corner(0x65, 0x93, 0xCD);
  for (const int width : {340, 500}) {
    strip->resize(width, 70);
    const QImage drawn = strip->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(2, 2), corner) << width;
    EXPECT_EQ(drawn.pixelColor(width - 3, 2), corner) << width;
    EXPECT_NE(drawn.pixelColor(width / 2, 2), corner) << "the middle of the top edge's inside stays plain";
  }
}

TEST_F(PicViewerTest, ALocalFileFillsItsSlotNamedByItsDigest) {
  const tstring small = JpegFile("small.jpg", 40, 30, 40);
  strip->SetPicture(small, 2, u"", u"http://img/a.jpg");
  const tag_PicItem& slot = strip->Slot(2);
  EXPECT_EQ(slot.file, small);
  EXPECT_EQ(slot.address, u"http://img/a.jpg");
  EXPECT_EQ(slot.pictureId, DigestToHex(Md5File(small)->data(), false));
  // A picture no larger than the slot stays as it is.
  EXPECT_EQ(slot.bitmap.size(), QSize(40, 30));
  // A given id is kept, cut at 35 characters.
  strip->SetPicture(small, 3, u"0123456789012345678901234567890123456789", u"");
  EXPECT_EQ(strip->Slot(3).pictureId, u"01234567890123456789012345678901234");
  // A slot past the last is appended with the file and its picture only.
  strip->SetPicture(small, 7, u"abc", u"http://img/b.jpg");
  ASSERT_EQ(strip->SlotCount(), 6);
  EXPECT_EQ(strip->Slot(5).file, small);
  EXPECT_TRUE(strip->Slot(5).address.empty());
  EXPECT_FALSE(strip->Slot(5).bitmap.isNull());
}

TEST_F(PicViewerTest, ALargerPictureShowsTheSquareOfItsShorterSideFromTheTopLeft) {
  // 120 x 80: the left 80 columns red, the rest blue; the slot shows the red square only.
  strip->SetPicture(JpegFile("wide.jpg", 120, 80, 80), 0, u"", u"");
  const QImage& shown = strip->Slot(0).bitmap;
  ASSERT_EQ(shown.size(), QSize(60, 60));
  for (const QPoint point : {QPoint(1, 1), QPoint(58, 1), QPoint(30, 30), QPoint(58, 58)}) {
    const QColor colour = shown.pixelColor(point);
    EXPECT_GT(colour.red(), 200) << point.x() << "," << point.y();
    EXPECT_LT(colour.blue(), 60) << point.x() << "," << point.y();
  }
}

TEST_F(PicViewerTest, AFileTheLibraryCannotDecodeKeepsItsFileAndCanBeRemoved) {
  const tstring broken = StoreRoot() + u"/TMP/broken.jpg";
  std::ofstream(NativePath(broken)) << "no picture";
  strip->SetPicture(broken, 0, u"", u"http://img/c.jpg");
  EXPECT_TRUE(strip->Slot(0).bitmap.isNull());
  EXPECT_EQ(strip->Slot(0).file, broken);
  EXPECT_EQ(strip->Slot(0).pictureId, DigestOf("no picture"));
  EXPECT_EQ(Menu(0)[0], "3200 on 删除图片");
}

TEST_F(PicViewerTest, TheMenuOffersRemovingOnlyWhereThereIsAPicture) {
  EXPECT_EQ(Menu(1), (std::vector<std::string>{"3200 off 删除图片", "3201 on 选择本地图片", "3202 on 选择空间图片"}));
  strip->SetPicture(JpegFile("one.jpg", 10, 10, 10), 1, u"", u"");
  EXPECT_EQ(Menu(1)[0], "3200 on 删除图片");

  QSignalSpy changes(strip.get(), &CPicViewer::PictureChanged);
  strip->RunSlotCommand(1, kIdDeletePicture);
  EXPECT_TRUE(strip->Slot(1).file.empty());
  EXPECT_TRUE(strip->Slot(1).pictureId.empty());
  EXPECT_TRUE(strip->Slot(1).bitmap.isNull());
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes.at(0).at(0).toInt(), 1);
  EXPECT_TRUE(changes.at(0).at(1).toString().isEmpty());
}

TEST_F(PicViewerTest, ALocalPictureComesFromTheOpenFileDialog) {
  const tstring file = JpegFile("chosen.jpg", 20, 20, 20);
  files.answers = {std::nullopt, file};
  QSignalSpy changes(strip.get(), &CPicViewer::PictureChanged);
  strip->RunSlotCommand(4, kIdChooseLocalPicture);  // closed: nothing
  EXPECT_TRUE(strip->Slot(4).file.empty());
  strip->RunSlotCommand(4, kIdChooseLocalPicture);
  EXPECT_EQ(strip->Slot(4).file, file);
  EXPECT_TRUE(strip->Slot(4).address.empty());
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(FromQString(changes.at(0).at(1).toString()), file);
  ASSERT_EQ(files.asked.size(), 2u);
  EXPECT_EQ(U8(files.asked[0]), "请找出图片文件！|图片文件（*.JPG）");
}

TEST_F(PicViewerTest, AChosenFileThatCannotBeReadIsToldWithItsReasonAndLeavesTheSlot) {
  // Tests run as root, whom no file mode stops: paths that cannot be read for another reason.
  const tstring folder = StoreRoot() + u"/TMP/folder.jpg";
  const tstring dangling = StoreRoot() + u"/TMP/dangling.jpg";
  ASSERT_TRUE(std::filesystem::create_directory(NativePath(folder)));
  std::filesystem::create_symlink(NativePath(StoreRoot() + u"/TMP/gone.jpg"), NativePath(dangling));
  const struct {
    tstring file;
    int error;
  } cases[] = {{folder, EISDIR}, {dangling, ENOENT}};
  const tstring before = JpegFile("before.jpg", 20, 20, 20);
  strip->SetPicture(before, 2, u"", u"http://img/before.jpg");
  QSignalSpy changes(strip.get(), &CPicViewer::PictureChanged);
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.file));
    files.answers = {c.file};
    const size_t boxes = prompt.Boxes().size();
    strip->RunSlotCommand(2, kIdChooseLocalPicture);
    ASSERT_EQ(prompt.Boxes().size(), boxes + 1);
    EXPECT_EQ(U8(prompt.Boxes().back().text),
              "图片文件“" + U8(c.file) + "”无法读取，没有放入。\r\n" + U8(GetSystemErrorText(c.error)));
    EXPECT_EQ(strip->Slot(2).file, before);
    EXPECT_EQ(strip->Slot(2).address, u"http://img/before.jpg");
    EXPECT_FALSE(strip->Slot(2).bitmap.isNull());
  }
  EXPECT_EQ(changes.count(), 0);
}

// A file named ".jpg" that is no picture, or no whole one, is refused when chosen with its name
// and the reason: the slot stays as it was, so nothing is stored that an upload would fail on.
TEST_F(PicViewerTest, AChosenFileThatIsNoWholeJpegIsToldWithItsReasonAndLeavesTheSlot) {
  const tstring folder = StoreRoot() + u"/TMP/";
  std::string jpeg;
  {
    std::ifstream in(NativePath(JpegFile("whole.jpg", 40, 40, 20)), std::ios::binary);
    jpeg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(jpeg.size(), 200u);
  QImage png(8, 8, QImage::Format_RGB32);
  png.fill(Qt::red);
  ASSERT_TRUE(png.save(ToQString(folder + u"png.jpg"), "PNG"));
  const struct {
    const char* name;
    std::optional<std::string> bytes;  // none: written above
    const char* reason;
  } cases[] = {
      {"text.jpg", "no picture at all", "文件内容不是JPG图片"},
      {"empty.jpg", "", "文件是空的"},
      {"png.jpg", std::nullopt, "文件内容是PNG图片，不是JPG图片"},
      {"cut.jpg", jpeg.substr(0, jpeg.size() / 2), "图片数据不完整，文件可能没有下载或复制完整"},
      {"zeros.jpg", jpeg.substr(0, jpeg.size() / 2) + std::string(jpeg.size() / 2, '\0'),
       "图片数据不完整，文件可能没有下载或复制完整"},
      {"headeronly.jpg", jpeg.substr(0, 2) + "\xFF\xD9", "图片数据已损坏"},
  };
  const tstring before = JpegFile("before.jpg", 20, 20, 20);
  strip->SetPicture(before, 3, u"", u"http://img/before.jpg");
  QSignalSpy changes(strip.get(), &CPicViewer::PictureChanged);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tstring file = folder + T(c.name);
    if (c.bytes) std::ofstream(NativePath(file), std::ios::binary) << *c.bytes;
    files.answers = {file};
    const size_t boxes = prompt.Boxes().size();
    strip->RunSlotCommand(3, kIdChooseLocalPicture);
    ASSERT_EQ(prompt.Boxes().size(), boxes + 1);
    EXPECT_EQ(U8(prompt.Boxes().back().text),
              "文件“" + U8(file) + "”不是可用的JPG图片，没有放入。\r\n" + std::string(c.reason));
    EXPECT_EQ(prompt.Boxes().back().type, kMbOk | kMbIconWarning);
    EXPECT_EQ(strip->Slot(3).file, before);
    EXPECT_EQ(strip->Slot(3).address, u"http://img/before.jpg");
  }
  EXPECT_EQ(changes.count(), 0);
  // A whole picture followed by bytes of the camera's own is taken.
  const tstring tail = folder + u"tail.jpg";
  std::ofstream(NativePath(tail), std::ios::binary) << jpeg << "camera notes";
  files.answers = {tail};
  const size_t boxes = prompt.Boxes().size();
  strip->RunSlotCommand(3, kIdChooseLocalPicture);
  EXPECT_EQ(prompt.Boxes().size(), boxes);
  EXPECT_EQ(strip->Slot(3).file, tail);
  EXPECT_FALSE(strip->Slot(3).bitmap.isNull());
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(PicViewerTest, APictureOfThePictureSpaceNeedsALogIn) {
  int pickers = 0;
  services.chooseSpacePicture = [&pickers](QWidget*) {
    ++pickers;
    return std::optional<tstring>(u"http://nowhere/x.jpg");
  };
  strip->RunSlotCommand(0, kIdChooseSpacePicture);
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_EQ(U8(prompt.Boxes()[0].text), "请先登录到淘宝！");
  EXPECT_EQ(U8(prompt.Boxes()[0].caption), "提示");
  EXPECT_EQ(pickers, 0);
  EXPECT_TRUE(strip->Slot(0).file.empty());
}

TEST_F(PicViewerTest, APictureOfThePictureSpaceIsDownloadedIntoATemporaryPicture) {
  const std::string address = SimulatorPictureAddress();
  services.loggedIn = [] { return true; };
  services.chooseSpacePicture = [&address](QWidget*) { return std::optional<tstring>(T(address)); };
  QSignalSpy changes(strip.get(), &CPicViewer::PictureChanged);
  strip->RunSlotCommand(2, kIdChooseSpacePicture);
  const tag_PicItem& slot = strip->Slot(2);
  EXPECT_EQ(U8(slot.address), address);
  EXPECT_EQ(slot.file.rfind(StoreRoot() + u"/TMP/", 0), 0u) << U8(slot.file);
  EXPECT_EQ(slot.file.substr(slot.file.size() - 4), u".jpg");
  EXPECT_EQ(slot.pictureId, DigestOf(marketsim::PlaceholderJpeg()));
  EXPECT_FALSE(slot.bitmap.isNull());
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(jobs.Calls().empty(), false);  // it ran as a job

  // An address the servers do not have changes nothing, and says so.
  EXPECT_TRUE(prompt.Boxes().empty());
  services.chooseSpacePicture = [&address](QWidget*) { return std::optional<tstring>(T(address + "-missing")); };
  strip->RunSlotCommand(2, kIdChooseSpacePicture);
  EXPECT_EQ(U8(strip->Slot(2).address), address);
  EXPECT_EQ(changes.count(), 1);
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_EQ(U8(prompt.Boxes()[0].text), "图片空间的图片“" + address + "-missing”下载失败，没有放入。");
}

// What the picture servers answer is checked as a chosen file is: a picture cut short there is
// refused with its address and the reason, and its downloaded file does not stay.
TEST_F(PicViewerTest, APictureOfThePictureSpaceThatIsNoWholePictureIsRefused) {
  const std::string& whole = marketsim::PlaceholderJpeg();
  const std::string address = shop().With([&whole](marketsim::ShopData& data) {
    return data.ItemPictureUrl(
        data.StorePicture(data.PictureFolderOf(marketsim::Shop::kSellerNick), whole.substr(0, whole.size() / 2)));
  });
  services.loggedIn = [] { return true; };
  services.chooseSpacePicture = [&address](QWidget*) { return std::optional<tstring>(T(address)); };
  const auto temporaryFiles = [this] {
    return std::distance(std::filesystem::directory_iterator(NativePath(StoreRoot() + u"/TMP")),
                         std::filesystem::directory_iterator());
  };
  const auto before = temporaryFiles();
  QSignalSpy changes(strip.get(), &CPicViewer::PictureChanged);
  strip->RunSlotCommand(1, kIdChooseSpacePicture);
  EXPECT_TRUE(strip->Slot(1).file.empty());
  EXPECT_EQ(changes.count(), 0);
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_EQ(U8(prompt.Boxes()[0].text), "图片空间的图片“" + address +
                                            "”不是可用的JPG图片，没有放入。\r\n图片数据不完整，文件可能没有下载或复制完整");
  EXPECT_EQ(temporaryFiles(), before);
}

TEST_F(PicViewerTest, AReadOnlyStripTakesNoCommand) {
  strip->SetPicture(JpegFile("kept.jpg", 10, 10, 10), 0, u"", u"");
  strip->setEnabled(false);
  files.answers = {JpegFile("other.jpg", 10, 10, 10)};
  strip->RunSlotCommand(0, kIdDeletePicture);
  strip->RunSlotCommand(1, kIdChooseLocalPicture);
  EXPECT_FALSE(strip->Slot(0).file.empty());
  EXPECT_TRUE(strip->Slot(1).file.empty());
  EXPECT_TRUE(files.asked.empty());
}

}  // namespace
}  // namespace editortest
