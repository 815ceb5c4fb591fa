#pragma once
// The program's icons and pictures, drawn for this project and kept as "res/icons/<number>.png"
// in the program's resources, looked up by the number the program gives them.
#include <QIcon>
#include <QPixmap>

// The picture of that number; a null pixmap when the program has none.
QPixmap ProgramPixmap(int number);
QIcon ProgramIcon(int number);
// One square icon of a strip of icons placed side by side (picture `number`, icons `size`
// pixels wide, counted from 0); a null icon past the strip's end.
QIcon StripIcon(int number, int index, int size);
