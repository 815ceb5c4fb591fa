#pragma once
// JPEG pictures made by libjpeg for the tests of the image library and of the picture check.
#include <cstdio>  // before jpeglib.h, which uses FILE

#include <jpeglib.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace store_test {

struct Rgb {
  int r, g, b;
};

// A JPEG of the given size, every pixel from `colour`, written by libjpeg in the colour space
// (RGB, greyscale from the red value, or CMYK with the inks inverted as Adobe writes them), in one
// scan or, progressive, in several.
inline std::string EncodeJpeg(int width, int height, J_COLOR_SPACE space, const std::function<Rgb(int, int)>& colour,
                              bool progressive = false) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
  info.in_color_space = space;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(width) * info.input_components);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = colour(x, y);
      unsigned char* p = &row[static_cast<size_t>(x) * info.input_components];
      if (space == JCS_GRAYSCALE) {
        p[0] = static_cast<unsigned char>(c.r);
      } else if (space == JCS_CMYK) {
        // No black ink; inverted: 255 is no ink.
        p[0] = static_cast<unsigned char>(c.r);
        p[1] = static_cast<unsigned char>(c.g);
        p[2] = static_cast<unsigned char>(c.b);
        p[3] = 255;
      } else {
        p[0] = static_cast<unsigned char>(c.r);
        p[1] = static_cast<unsigned char>(c.g);
        p[2] = static_cast<unsigned char>(c.b);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

}  // namespace store_test
