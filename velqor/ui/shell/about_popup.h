#pragma once
// The two desktop popups of the main frame: the about popup (the program's picture and its build
// stamp) and the coming-soon popup, both centred pictures with a close button.
#include "shared/tstring.h"
#include "velqor/ui/widgets/popup_window.h"

class CBrenquilAbout final : public CBrenquilPopupControl {
  Q_OBJECT

 public:
  CBrenquilAbout(tstring buildStamp, QWidget* parent);

 protected:
  void BuildItems() override;

 private:
  const tstring buildStamp_;
};

class CBrenquilOpenSoon final : public CBrenquilPopupControl {
  Q_OBJECT

 public:
  explicit CBrenquilOpenSoon(QWidget* parent);

 protected:
  void BuildItems() override;
};
