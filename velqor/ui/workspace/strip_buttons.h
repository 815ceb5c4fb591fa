#pragma once
// The mini bars' buttons: flat, named by their id, posting that id to the strip's parent or
// calling the strip's owner.
#include <QString>

class QIcon;
class QToolButton;
class QWidget;

// A flat button with a text.
QToolButton* NewStripButton(QWidget* parent, int id, const QString& text);
// A flat 16 x 16 picture button.
QToolButton* NewStripIconButton(QWidget* parent, int id, const QIcon& icon);
// A button that posts its id to the strip's parent window when clicked.
QToolButton* NewCommandButton(QWidget* strip, int id, const QString& text);
