#pragma once
// The pictures of the HTML editor's toolbar buttons, drawn as simple shapes.
#include <QIcon>

// The picture of a toolbar command; a null icon for an id without one.
QIcon HtmlEditIcon(int id);
