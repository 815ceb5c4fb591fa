#pragma once
// The look of a three-state box whose undetermined state means "leave as it is" (the batch
// forms): the program's style draws that state as a dark filled square, which reads as a tick. This
// style draws it as an empty box with a short dash, the common sign of "no change"; the other states
// and everything else are the application style's.
#include <QProxyStyle>

class CUnchangedTickStyle final : public QProxyStyle {
  Q_OBJECT

 public:
  // Over the application's style.
  explicit CUnchangedTickStyle(QObject* owner);

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
