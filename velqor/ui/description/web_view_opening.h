#pragma once
// Qt makes its web views on the window thread, and the first one in a window (the first page of a
// run above all) holds that thread while the browser engine sets the window up and loads its first
// document. A page that makes its web view when it is first shown therefore says first that it is
// opening: a word where the view will be, painted before the view is made.
#include <QLabel>
#include <functional>

class CWebViewOpening final : public QLabel {
  Q_OBJECT

 public:
  static constexpr char16_t kText[] = u"正在打开网页，请稍候……";

  // Added to `area`'s layout. `make` (which makes the view) is called at the turn of the event loop
  // after the word was first painted; the word then goes.
  CWebViewOpening(QWidget* area, std::function<void()> make);
  // The view was made otherwise (asked for at once): the word goes and `make` is not called.
  void Done();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> make_;
  bool asked_ = false;
};
