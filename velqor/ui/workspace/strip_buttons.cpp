/*
 * Creates the mini bars' flat tool buttons, each named from its id. The command button is a text
 * button that posts its id on every click.
 */
#include "velqor/ui/workspace/strip_buttons.h"

#include <QIcon>
#include <QToolButton>

#include "velqor/ui/workspace/command_event.h"
#include "velqor/ui/qt_text.h"

QToolButton* NewStripButton(QWidget* parent, int id, const QString& text) {
  auto* button = new QToolButton(parent);
  button->setObjectName(IdName(id));
  button->setText(text);
  button->setAutoRaise(true);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return button;
}

QToolButton* NewStripIconButton(QWidget* parent, int id, const QIcon& icon) {
  auto* button = new QToolButton(parent);
  button->setObjectName(IdName(id));
  button->setIcon(icon);
  button->setIconSize(QSize(16, 16));
  button->setAutoRaise(true);
  return button;
}

QToolButton* NewCommandButton(QWidget* strip, int id, const QString& text) {
  QToolButton* button = NewStripButton(strip, id, text);
  // The parent is read at click time. With the strip as context object, the connection ends when
  // the strip is destroyed.
  QObject::connect(button, &QToolButton::clicked, strip, [strip, id] { PostCommand(strip->parentWidget(), id); });
  return button;
}
