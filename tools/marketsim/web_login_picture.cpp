/*
 * Draws a check code as a greyscale picture and compresses it to an in-memory JPEG. Draw lays each
 * digit out left to right from the five-by-seven font, scaled up by kScale, on a paper-coloured
 * canvas. CheckCodePicture sizes that canvas from the code's length and feeds it to libjpeg row by
 * row.
 */
#include "tools/marketsim/web_login_picture.h"

#include <jpeglib.h>

#include <cstdio>  // jpeglib.h uses FILE without declaring it
#include <cstdlib>
#include <vector>

namespace marketsim {
namespace {

// Five columns by seven rows per digit, the top row first; bit 4 is the leftmost column.
constexpr unsigned char kDigits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};
constexpr int kScale = 4;
constexpr int kMargin = 8;
constexpr int kGap = 8;
constexpr int kGlyphWidth = 5 * kScale;
constexpr int kGlyphHeight = 7 * kScale;
constexpr unsigned char kPaper = 235;
constexpr unsigned char kInk = 40;

std::vector<unsigned char> Draw(std::string_view code, int width, int height) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height, kPaper);
  for (size_t i = 0; i < code.size(); ++i) {
    // A non-digit leaves its slot blank but still takes up room, because the left edge below is
    // computed from i.
    if (code[i] < '0' || code[i] > '9') continue;
    const unsigned char* glyph = kDigits[code[i] - '0'];
    // For i = 2 the glyph starts at 8 + 2 * (20 + 8) = 64 pixels from the left.
    const int left = kMargin + static_cast<int>(i) * (kGlyphWidth + kGap);
    for (int y = 0; y < kGlyphHeight; ++y) {
      for (int x = 0; x < kGlyphWidth; ++x) {
        // Each font cell becomes a kScale-square block: the font row is y / kScale, and the mask
        // picks the column bit counted from the left, so x = 9 tests column 2 with 0x04.
        if (glyph[y / kScale] & (0x10 >> (x / kScale))) {
          pixels[static_cast<size_t>(kMargin + y) * width + left + x] = kInk;
        }
      }
    }
  }
  return pixels;
}

}  // namespace

std::string CheckCodePicture(std::string_view code) {
  // An empty code still gets one glyph's room, so the picture never has zero width; four digits
  // give 16 + 80 + 24 = 120 by 44 pixels.
  const int count = code.empty() ? 1 : static_cast<int>(code.size());
  const int width = 2 * kMargin + count * kGlyphWidth + (count - 1) * kGap;
  const int height = 2 * kMargin + kGlyphHeight;
  std::vector<unsigned char> pixels = Draw(code, width, height);

  jpeg_compress_struct compressor{};
  jpeg_error_mgr errors{};
  compressor.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compressor);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates the output with malloc and fills in size when compression finishes,
  // which is why the buffer is released with std::free below.
  jpeg_mem_dest(&compressor, &buffer, &size);
  compressor.image_width = static_cast<JDIMENSION>(width);
  compressor.image_height = static_cast<JDIMENSION>(height);
  compressor.input_components = 1;
  compressor.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&compressor);
  jpeg_set_quality(&compressor, 90, TRUE);
  jpeg_start_compress(&compressor, TRUE);
  while (compressor.next_scanline < compressor.image_height) {
    JSAMPROW row = &pixels[static_cast<size_t>(compressor.next_scanline) * width];
    jpeg_write_scanlines(&compressor, &row, 1);
  }
  jpeg_finish_compress(&compressor);
  jpeg_destroy_compress(&compressor);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

}  // namespace marketsim
