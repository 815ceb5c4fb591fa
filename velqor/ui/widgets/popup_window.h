#pragma once
// A small frameless desktop popup (the stand-in for the toolkit's popup control): pictures, texts
// and close buttons placed at fixed points, shown at the screen's lower-right corner or in its
// centre, a little transparent, fading in, and hiding itself after its show delay.
//
// A subclass builds its items in BuildItems, which runs before each show. Clicking an item with
// the close id (2) closes the popup; every click is also reported with itemClicked. Once the popup
// has closed (by its button, by the delay, or by Close) it emits closed() once; its owner then
// forgets and deletes it.
#include <QColor>
#include <QPoint>
#include <QSize>
#include <QWidget>

class QPixmap;
class QPropertyAnimation;
class QTimer;

struct PopupSettings {
  int theme = 4;            // the toolkit's paint theme number; one look here
  int transparency = 240;   // window alpha, 255 opaque
  int showDelayMs = 6000;   // then the popup hides itself
  int animationMs = 500;    // length of the fade-in
  int animation = 2;        // 0 none, else a fade-in
  bool centred = false;     // false: the lower-right corner sits at the anchor point
  QSize size{329, 74};
};

class CBrenquilPopupControl : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCloseItemId = 2;

  explicit CBrenquilPopupControl(QWidget* parent = nullptr);
  ~CBrenquilPopupControl() override;

  PopupSettings& Settings() { return settings_; }

  // Builds the items, places and shows the popup, and starts its show delay.
  void ShowPopup();
  // The item's click: the close id closes the popup.
  void ClickItem(int id);
  // The show delay ran out (its timer calls this): the popup closes.
  void Expire();
  // Hides the popup and reports it closed; nothing when it is closed already.
  void ClosePopup();
  bool IsClosed() const { return closed_; }

  // The top-left corner on a screen of that size: centred popups sit in the middle, the others
  // with their lower-right corner at (screen width, screen height - 30).
  QPoint Position(const QSize& screen) const;

 signals:
  void itemClicked(int id);
  void closed();

 protected:
  virtual void BuildItems() {}
  // Items, each a child placed at a fixed point; `id` is its objectName.
  void AddPicture(const QPixmap& picture, QPoint at, const QColor& transparent);
  void AddButton(int id, const QIcon& icon, const QRect& place);
  void AddText(const QRect& place, const QString& text, bool bold, const QColor& colour, bool wordBreak);
  void ClearItems();

 private:
  PopupSettings settings_;
  QTimer* delay_;
  QPropertyAnimation* fade_;
  bool closed_ = false;
};
