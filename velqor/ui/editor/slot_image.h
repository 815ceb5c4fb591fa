#pragma once
// A picture file as a picture-strip slot shows it: decoded by the image library (Jorlith), and a
// picture larger than the slot reduced to the slot: the square of its shorter side, from its
// top-left corner, scaled to the slot. A picture no larger than the slot stays as it is (it is
// stretched when drawn).
#include <QImage>

#include "shared/tstring.h"

// A null image when the file cannot be decoded (or the library is missing).
QImage SlotImageOf(tstring_view file, int slotWidth, int slotHeight);
// The fitting alone, for a decoded picture.
QImage FitToSlot(const QImage& picture, int slotWidth, int slotHeight);
