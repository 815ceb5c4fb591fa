/*
 * Turns a picture file into the image a strip slot shows. SlotImageOf decodes the file with the
 * image library and wraps its pixels. When the picture exceeds the slot, FitToSlot crops the
 * top-left square of the shorter side and scales it to the slot.
 */
#include "velqor/ui/editor/slot_image.h"

#include <algorithm>

#include "velqor/foundation/log.h"
#include "velqor/store/image_library.h"

QImage FitToSlot(const QImage& picture, int slotWidth, int slotHeight) {
  // For a 300x200 picture in a 100x100 slot, side is 200, so a 200x200 crop is scaled to 100x100.
  // An 80x120 picture exceeds the slot only in height, yet its 80x80 crop is scaled up to 100x100.
  if (picture.isNull() || (picture.width() <= slotWidth && picture.height() <= slotHeight)) return picture;
  const int side = std::min(picture.width(), picture.height());
  QImage fitted = picture.copy(0, 0, side, side).scaled(slotWidth, slotHeight, Qt::IgnoreAspectRatio,
                                                         Qt::SmoothTransformation);
  if (fitted.isNull()) WriteLogLevel(6, u"ERROR:CreateCompatibleBitmap失败 %dx%d [%d]", slotWidth, slotHeight, 0);
  return fitted;
}

QImage SlotImageOf(tstring_view file, int slotWidth, int slotHeight) {
  const JorlithBitmapPtr bitmap = JorlithLoadImageFile(file);
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return {};
  // The bitmap's pixels are 0xffRRGGBB words, as a 32-bit RGB image holds them; copied before
  // the bitmap goes.
  const QImage view(reinterpret_cast<const uchar*>(bitmap->pixels), bitmap->width, bitmap->height, bitmap->stride,
                    QImage::Format_RGB32);
  // The copy detaches the image from the bitmap's memory, which goes when bitmap is released at
  // return.
  return FitToSlot(view.copy(), slotWidth, slotHeight);
}
