#pragma once
// CPicViewer: a row of square picture slots. The user fills a slot from a local file or from the
// shop's picture space, or empties it, through the slot's menu. What the user chooses is checked
// when chosen: a file that cannot be read, or that is no whole JPEG picture (picture_check.h), and
// a picture of the picture space that could not be downloaded or is none, are refused with the
// file's name or address and the reason, and the slot stays as it was; the owner puts a record's
// pictures in and reads each slot's file, picture id and address back when it builds a record.
// The goods editor has five slots for the item pictures, the SKU page one for a colour's picture.
#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

#include "shared/tstring.h"
#include "velqor/ui/editor/editor_services.h"

class QMenu;

// One slot.
struct tag_PicItem {
  QImage bitmap;      // as shown; null when the slot shows no picture
  tstring pictureId;  // normally the 32 lower-case hexadecimal digits of the file's MD5
  tstring file;
  tstring address;    // where the picture came from on the marketplace
};

class CPicViewer final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSlotWidth = 60;
  static constexpr int kSlotHeight = 60;
  static constexpr int kSlotLeft = 12;
  static constexpr int kSlotStep = 65;
  static constexpr int kSlotTop = 5;
  static constexpr size_t kMaxPictureIdLength = 35;
  // A chosen local file that cannot be read: the file, the system's reason.
  static constexpr char16_t kUnreadableText[] = u"图片文件“%s”无法读取，没有放入。\r\n%s";
  // A chosen local file that is no picture the shop takes: the file, why.
  static constexpr char16_t kNotPictureText[] = u"文件“%s”不是可用的JPG图片，没有放入。\r\n%s";
  // A picture of the picture space: the address, and why it is none.
  static constexpr char16_t kSpaceDownloadFailedText[] = u"图片空间的图片“%s”下载失败，没有放入。";
  static constexpr char16_t kSpaceNotPictureText[] = u"图片空间的图片“%s”不是可用的JPG图片，没有放入。\r\n%s";

  // `services` outlives the strip; `id` becomes its objectName.
  CPicViewer(const EditorServices& services, int id, QWidget* parent = nullptr);
  ~CPicViewer() override;

  // Removes slots from the end or appends empty ones until there are `count`.
  void SetSlotCount(int count);
  int SlotCount() const { return static_cast<int>(slots_.size()); }
  const tag_PicItem& Slot(int slot) const { return slots_.at(static_cast<size_t>(slot)); }

  // Puts a picture into a slot without telling the owner. A slot past the last is appended,
  // holding only the file and its picture.
  void SetPicture(tstring_view file, int slot, tstring_view pictureId, tstring_view address);
  // Replaces the slot's picture: the file and the address are kept; the picture id is the one
  // given, else the MD5 of the file when it exists, else empty; the picture is decoded and
  // fitted. An empty file empties the slot. With `notify` the owner is told (PictureChanged).
  void SetSlotPicture(tstring_view file, tstring_view address, int slot, tstring_view pictureId, bool notify);
  // Empties every slot.
  void ClearPictures();

  // The slot under a point of the strip, -1 for none; a slot's place.
  int SlotAt(const QPoint& point) const;
  QRect SlotRect(int slot) const;

  // The slot's menu: "删除图片" (off on an empty slot), "选择本地图片", "选择空间图片"; each action's
  // data is its command id.
  std::unique_ptr<QMenu> BuildSlotMenu(int slot);
  // What the menu's commands do to the slot.
  void RunSlotCommand(int slot, int command);

  QSize sizeHint() const override;

 Q_SIGNALS:
  // The user changed the slot: its file, empty when it was emptied.
  void PictureChanged(int slot, const QString& file);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ChooseLocalPicture(int slot);
  void ChooseSpacePicture(int slot);
  // Tells the user what was not put into the slot, and why.
  void Refuse(tstring_view text);

  const EditorServices& services_;
  std::vector<tag_PicItem> slots_;
};
