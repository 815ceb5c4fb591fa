#pragma once
// The search strip above the goods list: an options button (search the contents, or the contents
// and the descriptions), an editable box with the texts searched before, and the search button,
// which hands the text to the owner.
#include <QWidget>

#include "velqor/ui/workspace/mini_owners.h"

class QComboBox;
class QMenu;
class QToolButton;

class CMiniSearchBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 28;
  static constexpr int kMostTextLength = 260;

  // `owner` may be null (nothing is searched).
  explicit CMiniSearchBar(IMiniSearch* owner, QWidget* parent = nullptr);

  void SetOwner(IMiniSearch* owner) { owner_ = owner; }
  // 3200 (contents) or 3201 (contents and descriptions).
  int Mode() const { return mode_; }
  // The options menu: both modes, the current one checked (tests call it; the button shows it).
  void BuildOptionsMenu(QMenu& menu) const;
  // A chosen mode; other ids change nothing.
  void ChooseMode(int id);
  // The search button: the box's text (at most 260 characters) is remembered and searched for;
  // an empty text does nothing.
  void Search();

  QComboBox* Box() const { return box_; }

 private:
  void ShowOptions();

  IMiniSearch* owner_;
  int mode_;
  QToolButton* options_;
  QComboBox* box_;
  QToolButton* search_;
};
