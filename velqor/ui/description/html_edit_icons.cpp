/*
 * Draws each toolbar icon at run time onto a transparent 16-pixel pixmap instead of loading image
 * files. HtmlEditIcon maps a command id to one of a few shape painters. Each painter goes through
 * Drawn, which sets up an antialiased painter with a dark 1.2-pixel pen and hands it to the shape
 * code. Shapes that change the pen use the blue accent colour. A new icon is drawn on every call;
 * nothing is cached.
 */
#include "velqor/ui/description/html_edit_icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

#include "velqor/ui/command_ids.h"

namespace {

namespace ids = description_ids;

constexpr int kSize = 16;
const QColor kInk(0x30, 0x30, 0x30);
const QColor kAccent(0x1f, 0x5f, 0xbf);

// The painter is set up before draw runs, so a shape only changes what differs from the dark thin
// pen.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
  QPixmap pixmap(kSize, kSize);
  // The transparent fill lets the button background show around the shape.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kInk, 1.2));
  draw(painter);
  return QIcon(pixmap);
}

QIcon Letter(const QString& letter, bool bold, bool italic, bool underline) {
  // Capturing by reference holds because Drawn calls the lambda before it returns.
  return Drawn([&](QPainter& p) {
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(13);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    p.setFont(font);
    // The letter is centred in the whole 16 by 16 square.
    p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, letter);
  });
}

// Four text lines, aligned left (0), centred (1) or right (2).
QIcon Lines(int alignment) {
  return Drawn([alignment](QPainter& p) {
    const int widths[] = {12, 8, 12, 8};
    for (int row = 0; row < 4; ++row) {
      const int width = widths[row];
      // Worked example: centred (1) with width 8 gives (16 - 8) / 2 = 4, a line from 4 to 12.
      // Right (2) with width 12 gives 16 - 2 - 12 = 2, so the long lines fill the same span
      // whatever the alignment.
      const int left = alignment == 0 ? 2 : alignment == 1 ? (kSize - width) / 2 : kSize - 2 - width;
      // Rows sit at y 3, 6, 9 and 12.
      p.drawLine(left, 3 + row * 3, left + width, 3 + row * 3);
    }
  });
}

// Text lines with an arrow into them (indent) or out of them (outdent).
QIcon Indent(bool in) {
  return Drawn([in](QPainter& p) {
    // The text lines sit at x 7 to 14, which leaves the left part for the arrow.
    for (int row = 0; row < 4; ++row) p.drawLine(7, 3 + row * 3, 14, 3 + row * 3);
    p.setPen(QPen(kAccent, 1.4));
    QPainterPath arrow;
    if (in) {
      // A chevron pointing right toward x 5, into the lines; the else branch mirrors it to point
      // left.
      arrow.moveTo(1, 5);
      arrow.lineTo(5, 7.5);
      arrow.lineTo(1, 10);
    } else {
      arrow.moveTo(5, 5);
      arrow.lineTo(1, 7.5);
      arrow.lineTo(5, 10);
    }
    p.drawPath(arrow);
  });
}

QIcon List(bool numbered) {
  return Drawn([numbered](QPainter& p) {
    QFont font;
    font.setPixelSize(6);
    p.setFont(font);
    for (int row = 0; row < 3; ++row) {
      // Rows sit at y 3, 8 and 13; each number box spans three pixels above to four below its row
      // line.
      const int y = 3 + row * 5;
      if (numbered) p.drawText(QRect(0, y - 3, 5, 7), Qt::AlignCenter, QString::number(row + 1));
      else p.drawEllipse(QPointF(2.5, y), 1.2, 1.2);
      p.drawLine(6, y, 15, y);
    }
  });
}

QIcon Arrow(bool back) {
  return Drawn([back](QPainter& p) {
    p.setPen(QPen(kAccent, 1.5));
    QPainterPath path;
    if (back) {
      // The back arrow curves from the lower right to an arrowhead at the upper left; the forward
      // branch mirrors it about x = 8.
      path.moveTo(13, 12);
      path.cubicTo(13, 5, 8, 4, 3, 6);
      p.drawPath(path);
      p.drawLine(QPointF(3, 6), QPointF(6, 3));
      p.drawLine(QPointF(3, 6), QPointF(6, 9));
    } else {
      path.moveTo(3, 12);
      path.cubicTo(3, 5, 8, 4, 13, 6);
      p.drawPath(path);
      p.drawLine(QPointF(13, 6), QPointF(10, 3));
      p.drawLine(QPointF(13, 6), QPointF(10, 9));
    }
  });
}

QIcon Link() {
  return Drawn([](QPainter& p) {
    p.setPen(QPen(kAccent, 1.5));
    // The two rounded rectangles overlap between x 6.5 and 9.5, drawing two linked rings.
    p.drawRoundedRect(QRectF(1.5, 5.5, 8, 5), 2.5, 2.5);
    p.drawRoundedRect(QRectF(6.5, 5.5, 8, 5), 2.5, 2.5);
  });
}

QIcon Picture() {
  return Drawn([](QPainter& p) {
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    // From here on the brush fills both the hill and the sun circle; the frame drawn before it
    // stays unfilled.
    p.setBrush(kAccent);
    QPainterPath hill;
    hill.moveTo(2, 13);
    hill.lineTo(6, 7);
    hill.lineTo(9, 11);
    hill.lineTo(11, 9);
    hill.lineTo(14, 13);
    hill.closeSubpath();
    p.drawPath(hill);
    p.drawEllipse(QPointF(11, 5.5), 1.3, 1.3);
  });
}

QIcon HorizontalLine() {
  return Drawn([](QPainter& p) {
    p.setPen(QPen(kInk, 2));
    p.drawLine(1, 8, 15, 8);
  });
}

}  // namespace

QIcon HtmlEditIcon(int id) {
  switch (id) {
    case ids::kBold: return Letter(QStringLiteral("B"), true, false, false);
    case ids::kItalic: return Letter(QStringLiteral("I"), false, true, false);
    case ids::kUnderline: return Letter(QStringLiteral("U"), false, false, true);
    case ids::kFont: return Letter(QStringLiteral("A"), false, false, false);
    case ids::kJustifyLeft: return Lines(0);
    case ids::kJustifyCenter: return Lines(1);
    case ids::kJustifyRight: return Lines(2);
    case ids::kIndent: return Indent(true);
    case ids::kOutdent: return Indent(false);
    case ids::kOrderedList: return List(true);
    case ids::kUnorderedList: return List(false);
    case ids::kUndo:
    case ids::kToolBarUndo: return Arrow(true);
    case ids::kRedo: return Arrow(false);
    case ids::kHyperlink: return Link();
    case ids::kImage: return Picture();
    case ids::kHorizontalLine: return HorizontalLine();
    // Copy, cut and paste fall through to here and get no picture.
    default: return QIcon();
  }
}
