/*
 * Paints a strip of fixed-size picture slots and edits them through a per-slot context menu. Each
 * slot holds a fitted image, a picture id, a file and an address. Local files are read and checked
 * before they go in; picture-space choices are downloaded through a job and checked, and a
 * rejected download is deleted. Only user-driven changes emit PictureChanged; SetPicture and
 * ClearPictures stay silent.
 */
#include "velqor/ui/editor/pic_viewer.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <filesystem>
#include <system_error>

#include "platform/format.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/store/picture_check.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/editor/picture_files.h"
#include "velqor/ui/editor/slot_image.h"
#include "velqor/ui/editor/space_picture_download.h"
#include "velqor/ui/qt_text.h"
#include "velqor/ui/widgets/icons.h"

using namespace editor_ids;

namespace {

// The border's pens: top and bottom, left and right.
const QColor kHorizontalBorder(0x65, 0x93, 0xCD);
// Pen for the strip's left and right edges.
const QColor kVerticalBorder(0x00, 0x2E, 0x96);

}  // namespace

// Opaque painting is declared because paintEvent fills the whole rectangle before drawing anything
// else.
CPicViewer::CPicViewer(const EditorServices& services, int id, QWidget* parent)
    : QWidget(parent), services_(services) {
  setObjectName(QString::number(id));
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CPicViewer::~CPicViewer() = default;

void CPicViewer::SetSlotCount(int count) {
  // A negative count is treated as 0. updateGeometry is called because sizeHint grows with the
  // slot count.
  slots_.resize(static_cast<size_t>(std::max(0, count)));
  updateGeometry();
  update();
}

// Negative slots are ignored. Any slot at or past the end appends exactly one slot: with 5 slots,
// slot 7 becomes slot 5. The appended slot has no picture id or address.
void CPicViewer::SetPicture(tstring_view file, int slot, tstring_view pictureId, tstring_view address) {
  if (slot < 0) return;
  if (slot < SlotCount()) {
    SetSlotPicture(file, address, slot, pictureId, false);
    return;
  }
  tag_PicItem item;
  item.file = tstring(file);
  item.bitmap = SlotImageOf(file, kSlotWidth, kSlotHeight);
  slots_.push_back(std::move(item));
  updateGeometry();
  update();
}

void CPicViewer::SetSlotPicture(tstring_view file, tstring_view address, int slot, tstring_view pictureId,
                                bool notify) {
  if (slot < 0 || slot >= SlotCount()) return;
  tag_PicItem& item = slots_[static_cast<size_t>(slot)];
  // The item is reset first so an old bitmap or id never survives a replacement. A given picture
  // id is cut to kMaxPictureIdLength characters. An empty file leaves the bitmap null, which
  // empties the slot.
  item = tag_PicItem{};
  item.file = tstring(file);
  item.address = tstring(address);
  item.pictureId = !pictureId.empty() ? tstring(pictureId.substr(0, kMaxPictureIdLength)) : PictureIdOfFile(item.file).value_or(tstring());
  if (!item.file.empty()) item.bitmap = SlotImageOf(item.file, kSlotWidth, kSlotHeight);
  update();
  if (notify) Q_EMIT PictureChanged(slot, ToQString(item.file));
}

void CPicViewer::ClearPictures() {
  // Keeps the slot count and emits no signal.
  for (tag_PicItem& item : slots_) item = tag_PicItem{};
  update();
}

int CPicViewer::SlotAt(const QPoint& point) const {
  // Slots are 60 wide but 65 apart, so a point in the 5-pixel gap between two slots returns -1.
  for (int slot = 0; slot < SlotCount(); ++slot)
    if (SlotRect(slot).contains(point)) return slot;
  return -1;
}

QRect CPicViewer::SlotRect(int slot) const {
  // For example, slot 2 is at x = 12 + 65*2 = 142, y = 5, and is 60 by 60.
  return QRect(kSlotLeft + kSlotStep * slot, kSlotTop, kSlotWidth, kSlotHeight);
}

QSize CPicViewer::sizeHint() const {
  // Five slots make the strip 346 x 71.
  return QSize(kSlotLeft + kSlotStep * SlotCount() + 9, kSlotTop + kSlotHeight + 6);
}

std::unique_ptr<QMenu> CPicViewer::BuildSlotMenu(int slot) {
  // The menu is parented to the strip and owned by the returned pointer. Each action's data and
  // object name are its command id, which RunSlotCommand switches on.
  auto menu = std::make_unique<QMenu>(this);
  const auto add = [&menu](int id, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setData(id);
    action->setObjectName(QString::number(id));
    return action;
  };
  // A slot that holds a file can be emptied, also when its picture cannot be shown.
  const bool holds = slot >= 0 && slot < SlotCount() && (!Slot(slot).bitmap.isNull() || !Slot(slot).file.empty());
  add(kIdDeletePicture, QStringLiteral("删除图片"))->setEnabled(holds);
  add(kIdChooseLocalPicture, QStringLiteral("选择本地图片"));
  add(kIdChooseSpacePicture, QStringLiteral("选择空间图片"));
  return menu;
}

void CPicViewer::RunSlotCommand(int slot, int command) {
  // A disabled strip ignores every command.
  if (slot < 0 || slot >= SlotCount() || !isEnabled()) return;
  switch (command) {
    // Emptying the slot notifies the owner, so PictureChanged carries an empty file.
    case kIdDeletePicture: SetSlotPicture(u"", u"", slot, u"", true); break;
    case kIdChooseLocalPicture: ChooseLocalPicture(slot); break;
    case kIdChooseSpacePicture: ChooseSpacePicture(slot); break;
    default: break;
  }
}

void CPicViewer::ChooseLocalPicture(int slot) {
  // Cancelling the file dialog changes nothing.
  const std::optional<tstring> file = ChooseOpenFile(services_, this, u"图片文件（*.JPG）", u"请找出图片文件！");
  if (!file) return;
  // A file that cannot be read, or is no picture the shop takes, could never go up with the goods:
  // the slot stays as it was.
  int error = 0;
  const std::optional<std::string> bytes = ReadPictureFile(*file, &error);
  if (!bytes) {
    Refuse(platform::Format(kUnreadableText, *file, GetSystemErrorText(error)));
    return;
  }
  if (const std::optional<tstring> problem = PictureBytesProblem(*bytes)) {
    Refuse(platform::Format(kNotPictureText, *file, *problem));
    return;
  }
  // The picture id is taken from the same bytes that passed the check.
  SetSlotPicture(*file, u"", slot, PictureIdOfBytes(*bytes), true);
}

void CPicViewer::ChooseSpacePicture(int slot) {
  // Only an informational message is shown when not logged in; the slot is untouched.
  if (!IsLoggedIn(services_)) {
    AskUser(services_, this, u"请先登录到淘宝！", u"提示", kMbOk | kMbIconInformation);
    return;
  }
  // The picture-space chooser is optional in the services. Without it, or with an empty answer,
  // nothing happens.
  if (!services_.chooseSpacePicture) return;
  const std::optional<tstring> address = services_.chooseSpacePicture(this);
  if (!address || address->empty()) return;
  CSpacePictureDownload download(*address);
  // Cancelled: the seller knows.
  if (RunJob(services_, this, download) != 1) return;
  if (!download.File()) {
    Refuse(platform::Format(kSpaceDownloadFailedText, *address));
    return;
  }
  // What the picture servers answered is checked as a chosen file is.
  if (const std::optional<tstring> problem = PictureFileProblem(*download.File())) {
    // Removal errors are ignored. The refusal is shown whether or not the file could be deleted.
    std::error_code ignored;
    std::filesystem::remove(NativePath(*download.File()), ignored);
    Refuse(platform::Format(kSpaceNotPictureText, *address, *problem));
    return;
  }
  // The address is kept and no id is given, so SetSlotPicture takes the id from the downloaded
  // file.
  SetSlotPicture(*download.File(), *address, slot, u"", true);
}

void CPicViewer::Refuse(tstring_view text) { AskUser(services_, this, text, u"提示", kMbOk | kMbIconWarning); }

// Paints in this order: background, the two corner pixmaps, the slots, then the outer border on
// top.
void CPicViewer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  // The strip's two corner pictures.
  const QPixmap leftCorner = ProgramPixmap(kIconPictureStripLeft);
  const QPixmap rightCorner = ProgramPixmap(kIconPictureStripRight);
  painter.drawPixmap(1, 1, leftCorner);
  painter.drawPixmap(width() - 1 - rightCorner.width(), 1, rightCorner);
  // Empty slots show one of two texts, depending on whether the strip is enabled.
  const QString emptyText = isEnabled() ? QStringLiteral("按一下\n\n加入图片") : QStringLiteral("只读\n\n不可操作");
  for (int slot = 0; slot < SlotCount(); ++slot) {
    const QRect place = SlotRect(slot);
    const tag_PicItem& item = Slot(slot);
    if (!item.bitmap.isNull()) {
      painter.drawImage(place, item.bitmap);
    } else {
      painter.setPen(palette().color(QPalette::WindowText));
      painter.drawText(place, Qt::AlignCenter | Qt::TextWordWrap, emptyText);
    }
    painter.setPen(palette().color(QPalette::Mid));
    // The rectangle is shrunk by one pixel so its right and bottom lines stay inside the slot's
    // area.
    painter.drawRect(place.adjusted(0, 0, -1, -1));
  }
  // The edge is shrunk by one pixel for the same reason, so the border's right and bottom lines
  // fall inside the widget.
  const QRect edge = rect().adjusted(0, 0, -1, -1);
  painter.setPen(kHorizontalBorder);
  painter.drawLine(edge.topLeft(), edge.topRight());
  painter.drawLine(edge.bottomLeft(), edge.bottomRight());
  painter.setPen(kVerticalBorder);
  painter.drawLine(edge.topLeft(), edge.bottomLeft());
  painter.drawLine(edge.topRight(), edge.bottomRight());
}

void CPicViewer::mouseReleaseEvent(QMouseEvent* event) {
  // Both left and right button releases open the slot menu; releases outside any slot do nothing.
  if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
  const int slot = SlotAt(event->position().toPoint());
  if (slot < 0) return;
  const std::unique_ptr<QMenu> menu = BuildSlotMenu(slot);
  // exec blocks until the menu closes and returns null when it is dismissed without a choice.
  if (QAction* chosen = menu->exec(event->globalPosition().toPoint())) RunSlotCommand(slot, chosen->data().toInt());
}
