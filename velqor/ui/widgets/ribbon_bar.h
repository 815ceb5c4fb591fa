#pragma once
// The top bar: the stand-in for the toolkit's ribbon. One row holds, from the left, the system
// button with its menu, the quick-access drop-down (the log-in menu), the captions whose menus
// open on a click, and at the right end the command buttons and labels added to that side.
//
// A command button emits commandTriggered with its id; its objectName is that id. Menus are the
// owner's: their actions carry their own command ids (command_action.h).
#include <QString>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QIcon;
class QLabel;
class QMenu;
class QToolButton;

class CBrenquilRibbonBar final : public QWidget {
  Q_OBJECT

 public:
  enum class Side { kLeft, kRight };

  explicit CBrenquilRibbonBar(QWidget* parent = nullptr);

  // A button the pointer was over when a dialog it opened took the pointer keeps its hover look:
  // the window hears nothing of the pointer while the dialog blocks it, and the pointer comes back
  // elsewhere. Called when the bar's window has the focus again: a button the pointer is no longer
  // over loses that look.
  void ForgetStaleHover();

  // The system button at the row's start.
  QToolButton* SetSystemButton(const QIcon& icon, QMenu* menu);
  // The quick-access drop-down after the system button. `prepare` is asked to fill the menu each
  // time right before it opens, so the menu shows what holds at that moment.
  QToolButton* SetQuickAccess(QMenu* menu, std::function<void(QMenu&)> prepare);
  // The quick-access drop-down's tooltip ("登录淘宝" until changed).
  void SetAccountCaption(const QString& text);
  QToolButton* QuickAccessButton() const { return quickAccess_; }

  // A caption whose menu opens on a click.
  QToolButton* AddPopupButton(const QString& caption, QMenu* menu, Side side = Side::kLeft);
  // A button that sends its command id; with an icon and `iconOnly` the caption shows only as its
  // tooltip (the small buttons at the row's end).
  QToolButton* AddCommandButton(int commandId, const QString& caption, const QIcon& icon, Side side,
                                bool iconOnly = false);
  QLabel* AddLabel(const QString& caption, Side side);

 signals:
  void commandTriggered(int commandId);

 private:
  void Add(QWidget* control, Side side);

  QHBoxLayout* left_;
  QHBoxLayout* right_;
  QToolButton* system_ = nullptr;
  QToolButton* quickAccess_ = nullptr;
  std::function<void(QMenu&)> prepareQuickAccess_;
  QString accountCaption_;
};

// A tooltip entry applied to a control: the caption and the tooltip's title become the label,
// the tooltip's description the text. A missing label leaves the caption as it is.
void ApplyTooltip(QToolButton* control, const QString& label, const QString& text);
