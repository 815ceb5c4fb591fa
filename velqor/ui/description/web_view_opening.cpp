#include "velqor/ui/description/web_view_opening.h"

#include <QLayout>
#include <QTimer>

CWebViewOpening::CWebViewOpening(QWidget* area, std::function<void()> make)
    : QLabel(QString::fromUtf16(kText), area), make_(std::move(make)) {
  setObjectName(QStringLiteral("webViewOpening"));
  setAlignment(Qt::AlignCenter);
  if (QLayout* layout = area->layout()) layout->addWidget(this);
}

void CWebViewOpening::Done() {
  make_ = nullptr;
  hide();
  deleteLater();
}

void CWebViewOpening::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (asked_) return;
  asked_ = true;
  // The painted word reaches the screen when this paint ends; the view is made after that.
  QTimer::singleShot(0, this, [this] {
    if (std::function<void()> make = std::move(make_)) {
      Done();
      make();
    }
  });
}
