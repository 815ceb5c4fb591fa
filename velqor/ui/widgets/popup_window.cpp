/*
 * A frameless, always-on-top tool window that shows without taking focus. ShowPopup deletes the
 * previous items, lets the subclass rebuild them in BuildItems, sizes and places the window, fades
 * windowOpacity up from 0 or sets it at once, and starts the single-shot delay timer. ClosePopup
 * is reached from the timer, a close-id click or a direct call; it stops the timer and the fade,
 * hides the window and emits closed once, until the next ShowPopup resets closed_.
 */
#include "velqor/ui/widgets/popup_window.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include "velqor/ui/qt_text.h"

namespace {

// Marks the children made by the Add methods so that ClearItems deletes only those.
constexpr char kItemProperty[] = "popupItem";
constexpr int kBottomMargin = 30;  // the anchor stays above the desktop's task bar

}  // namespace

CBrenquilPopupControl::CBrenquilPopupControl(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      delay_(new QTimer(this)),
      fade_(new QPropertyAnimation(this, "windowOpacity", this)) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  delay_->setSingleShot(true);
  connect(delay_, &QTimer::timeout, this, &CBrenquilPopupControl::Expire);
}

CBrenquilPopupControl::~CBrenquilPopupControl() = default;

QPoint CBrenquilPopupControl::Position(const QSize& screen) const {
  const QSize size = settings_.size;
  if (settings_.centred)
    return QPoint((screen.width() + size.width()) / 2 - size.width(), (screen.height() + size.height()) / 2 - size.height());
  return QPoint(screen.width() - size.width(), screen.height() - kBottomMargin - size.height());
}

void CBrenquilPopupControl::ShowPopup() {
  ClearItems();
  BuildItems();
  closed_ = false;
  setFixedSize(settings_.size);
  const QScreen* screen = QGuiApplication::primaryScreen();
  move(Position(screen ? screen->size() : QSize(1024, 768)));
  // For example, transparency 240 gives an opacity of about 0.94; values outside 0..255 are
  // clamped first.
  const qreal opacity = qBound(0, settings_.transparency, 255) / 255.0;
  if (settings_.animation != 0 && settings_.animationMs > 0) {
    fade_->stop();
    fade_->setDuration(settings_.animationMs);
    fade_->setStartValue(0.0);
    fade_->setEndValue(opacity);
    // Opacity 0 before show keeps the window from appearing at full alpha before the animation's
    // first frame.
    setWindowOpacity(0.0);
    show();
    fade_->start();
  } else {
    setWindowOpacity(opacity);
    show();
  }
  raise();
  // A showDelayMs of 0 or less leaves the popup up until it is closed some other way.
  if (settings_.showDelayMs > 0) delay_->start(settings_.showDelayMs);
}

void CBrenquilPopupControl::ClickItem(int id) {
  emit itemClicked(id);
  // itemClicked goes out before closing, so listeners see the click before closed().
  if (id == kCloseItemId) ClosePopup();
}

void CBrenquilPopupControl::Expire() { ClosePopup(); }

void CBrenquilPopupControl::ClosePopup() {
  if (closed_) return;
  closed_ = true;
  delay_->stop();
  fade_->stop();
  hide();
  emit closed();
}

void CBrenquilPopupControl::ClearItems() {
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (child->property(kItemProperty).toBool()) delete child;
}

void CBrenquilPopupControl::AddPicture(const QPixmap& picture, QPoint at, const QColor& transparent) {
  auto* item = new QLabel(this);
  item->setProperty(kItemProperty, true);
  QPixmap shown = picture;
  // Pixels of the transparent colour are masked out and left undrawn.
  if (!shown.isNull()) shown.setMask(shown.createMaskFromColor(transparent, Qt::MaskInColor));
  item->setPixmap(shown);
  item->setGeometry(QRect(at, shown.size()));
  // Pictures go to the bottom while buttons and texts are raised, so a background picture stays
  // behind the other items whatever order they were added in.
  item->lower();
}

void CBrenquilPopupControl::AddButton(int id, const QIcon& icon, const QRect& place) {
  auto* item = new QToolButton(this);
  item->setProperty(kItemProperty, true);
  item->setObjectName(IdName(id));
  item->setIcon(icon);
  item->setAutoRaise(true);
  item->setIconSize(place.size());
  item->setGeometry(place);
  item->raise();
  connect(item, &QToolButton::clicked, this, [this, id] { ClickItem(id); });
}

void CBrenquilPopupControl::AddText(const QRect& place, const QString& text, bool bold, const QColor& colour, bool wordBreak) {
  auto* item = new QLabel(text, this);
  item->setProperty(kItemProperty, true);
  item->setTextFormat(Qt::PlainText);
  item->setWordWrap(wordBreak);
  item->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont font = item->font();
  font.setBold(bold);
  item->setFont(font);
  QPalette palette = item->palette();
  palette.setColor(QPalette::WindowText, colour);
  item->setPalette(palette);
  item->setGeometry(place);
  item->raise();
}
