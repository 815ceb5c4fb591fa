#include "velqor/ui/shell/about_popup.h"

#include <QFontMetrics>

#include "velqor/ui/command_ids.h"
#include "velqor/ui/widgets/icons.h"
#include "velqor/ui/qt_text.h"

namespace {

// The pictures' corners are drawn in this colour, which the popup leaves transparent.
const QColor kTransparent(192, 192, 192);
const QRect kCloseButton(QPoint(308, 14), QPoint(324, 30));
const QPoint kPictureAt(1, 10);
// The picture's "版本：" ends here, its baseline on this line (the popup's coordinates): the build
// stamp's first line stands on the same line, right after it.
constexpr int kVersionLabelRight = 186;
constexpr int kVersionLabelBaseline = 99;

}  // namespace

CBrenquilAbout::CBrenquilAbout(tstring buildStamp, QWidget* parent)
    : CBrenquilPopupControl(parent), buildStamp_(std::move(buildStamp)) {
  setObjectName(QStringLiteral("AboutPopup"));
  Settings().centred = true;
  Settings().animation = 0;
  Settings().size = QSize(330, 135);
}

void CBrenquilAbout::BuildItems() {
  AddPicture(ProgramPixmap(kPictureAbout), kPictureAt, kTransparent);
  AddButton(kCloseItemId, ProgramIcon(kIconPopupClose), kCloseButton);
  QFont bold = font();
  bold.setBold(true);
  const int top = kVersionLabelBaseline - QFontMetrics(bold).ascent();
  AddText(QRect(QPoint(kVersionLabelRight + 2, top), QPoint(322, 130)), ToQString(buildStamp_), true,
          QColor(0, 61, 178), true);
}

CBrenquilOpenSoon::CBrenquilOpenSoon(QWidget* parent) : CBrenquilPopupControl(parent) {
  setObjectName(QStringLiteral("ComingSoonPopup"));
  Settings().centred = true;
  Settings().transparency = 255;
  Settings().size = QSize(331, 100);
}

void CBrenquilOpenSoon::BuildItems() {
  AddPicture(ProgramPixmap(kPictureComingSoon), kPictureAt, kTransparent);
  AddButton(kCloseItemId, ProgramIcon(kIconPopupClose), kCloseButton);
}
