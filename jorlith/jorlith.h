#pragma once
/* Jorlith, the image library that the program loads at run time by file name. It turns JPEG
 * pictures, given as bytes or as a file, into 32-bit bitmaps. The program binds the four entry
 * points below by name; this header holds what both sides rely on: the entry points' types and
 * the bitmap's layout. */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A decoded picture. The header and its pixels are one block from malloc: the caller owns it
 * and releases it with free(). */
typedef struct JorlithBitmap {
  int32_t width;
  int32_t height;
  int32_t stride;    /* bytes from the start of one row to the next */
  uint32_t* pixels;  /* 0xffRRGGBB per pixel, top row first, inside the same block */
} JorlithBitmap;

/* The largest picture decoded, in pixels; larger ones give null rather than a huge block. */
#define JORLITH_MAX_PIXELS (32L * 1024L * 1024L)

/* "InitModule": called once after loading with 0 and null; returns 1. */
typedef int (*JorlithInitModuleProc)(int reserved, void* context);
/* "DeinitModule": called once before unloading. */
typedef void (*JorlithDeinitModuleProc)(void);
/* "LoadImageBuff": the encoded bytes; a bitmap or null. */
typedef JorlithBitmap* (*JorlithLoadImageBuffProc)(const void* data, size_t length);
/* "LoadImageFile": the file's name as the file system spells it; a bitmap or null. */
typedef JorlithBitmap* (*JorlithLoadImageFileProc)(const char* path);

#ifdef __cplusplus
}
#endif
