/* Jorlith's decoder: JPEG through libjpeg into the bitmap layout of jorlith.h. Every failure
 * (not a JPEG, broken data, a picture over the size limit, no memory) gives null; nothing is
 * printed and the process never ends here. */
#include "jorlith.h"

#include <setjmp.h>
#include <stdio.h>  /* before jpeglib.h, which uses FILE */
#include <stdlib.h>

#include <jpeglib.h>

#define JORLITH_EXPORT __attribute__((visibility("default")))

/* libjpeg ends a failed decode through error_exit, which must not return: it jumps back to the
 * decoding function, which then cleans up and gives null. */
struct ErrorTrap {
  struct jpeg_error_mgr manager;
  jmp_buf jump;
};

static void OnFatalError(j_common_ptr info) {
  struct ErrorTrap* trap = (struct ErrorTrap*)info->err;
  longjmp(trap->jump, 1);
}

/* Warnings (a corrupt stretch, a missing end marker) stay quiet: the picture still decodes. */
static void OnMessage(j_common_ptr info) { (void)info; }

static uint32_t Pixel(unsigned r, unsigned g, unsigned b) {
  return 0xff000000u | ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
}

/* One decoded row into 0xffRRGGBB pixels. CMYK pictures written with the Adobe marker store
 * their inks inverted, the others as they are. */
static void ConvertRow(const JSAMPLE* in, uint32_t* out, JDIMENSION width, J_COLOR_SPACE space,
                       boolean invertedInks) {
  JDIMENSION x;
  for (x = 0; x < width; ++x) {
    if (space == JCS_CMYK) {
      unsigned c = in[4 * x], m = in[4 * x + 1], y = in[4 * x + 2], k = in[4 * x + 3];
      if (!invertedInks) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
      }
      out[x] = Pixel(c * k / 255, m * k / 255, y * k / 255);
    } else {
      out[x] = Pixel(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
    }
  }
}

/* Decodes from the bytes, or from the file when one is given. */
static JorlithBitmap* Decode(const void* bytes, size_t length, FILE* file) {
  struct jpeg_decompress_struct info;
  struct ErrorTrap trap;
  /* Changed after setjmp and read after the jump back: volatile keeps their values. */
  JorlithBitmap* volatile bitmap = NULL;
  JSAMPLE* volatile row = NULL;
  size_t headerSize;
  size_t pixelCount;

  info.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = OnFatalError;
  trap.manager.output_message = OnMessage;
  if (setjmp(trap.jump)) {
    jpeg_destroy_decompress(&info);
    free(row);
    free(bitmap);
    return NULL;
  }
  jpeg_create_decompress(&info);
  if (file != NULL) {
    jpeg_stdio_src(&info, file);
  } else {
    jpeg_mem_src(&info, (const unsigned char*)bytes, (unsigned long)length);
  }
  jpeg_read_header(&info, TRUE);

  if (info.image_width == 0 || info.image_height == 0 ||
      (size_t)info.image_width * info.image_height > (size_t)JORLITH_MAX_PIXELS) {
    jpeg_destroy_decompress(&info);
    return NULL;
  }
  info.out_color_space = (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);

  pixelCount = (size_t)info.output_width * info.output_height;
  /* The pixels start after the header, rounded up so that they stay aligned. */
  headerSize = (sizeof(JorlithBitmap) + 15) & ~(size_t)15;
  bitmap = (JorlithBitmap*)malloc(headerSize + pixelCount * sizeof(uint32_t));
  row = (JSAMPLE*)malloc((size_t)info.output_width * (size_t)info.output_components);
  if (bitmap == NULL || row == NULL) {
    jpeg_destroy_decompress(&info);
    free(row);
    free(bitmap);
    return NULL;
  }
  bitmap->width = (int32_t)info.output_width;
  bitmap->height = (int32_t)info.output_height;
  bitmap->stride = (int32_t)(info.output_width * sizeof(uint32_t));
  bitmap->pixels = (uint32_t*)((unsigned char*)bitmap + headerSize);

  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1];
    const JDIMENSION y = info.output_scanline;
    rows[0] = row;
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    ConvertRow(row, bitmap->pixels + (size_t)y * info.output_width, info.output_width, info.out_color_space,
               info.saw_Adobe_marker);
  }
  if (info.output_scanline < info.output_height) {
    /* The source gave out without an error: the rest of the picture would be undefined. */
    jpeg_destroy_decompress(&info);
    free(row);
    free(bitmap);
    return NULL;
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  free(row);
  return bitmap;
}

JORLITH_EXPORT int InitModule(int reserved, void* context) {
  (void)reserved;
  (void)context;
  return 1;
}

JORLITH_EXPORT void DeinitModule(void) {}

JORLITH_EXPORT JorlithBitmap* LoadImageBuff(const void* data, size_t length) {
  if (data == NULL || length == 0) return NULL;
  return Decode(data, length, NULL);
}

JORLITH_EXPORT JorlithBitmap* LoadImageFile(const char* path) {
  FILE* file;
  JorlithBitmap* bitmap;
  if (path == NULL || *path == '\0') return NULL;
  file = fopen(path, "rb");
  if (file == NULL) return NULL;
  bitmap = Decode(NULL, 0, file);
  fclose(file);
  return bitmap;
}

/* The exports keep exactly the types that the program binds them with. */
#define JORLITH_SAME_TYPE(function, type) \
  _Static_assert(__builtin_types_compatible_p(__typeof__(&function), type), #function " changed its type")
JORLITH_SAME_TYPE(InitModule, JorlithInitModuleProc);
JORLITH_SAME_TYPE(DeinitModule, JorlithDeinitModuleProc);
JORLITH_SAME_TYPE(LoadImageBuff, JorlithLoadImageBuffProc);
JORLITH_SAME_TYPE(LoadImageFile, JorlithLoadImageFileProc);
