// The pixel record and the three image buffers every part of the program
// works on. Buffers are column-major: the record of column x, row y is
// element x * MaxSide + y. Only the top-left W x H records form the current
// image; the others keep whatever an earlier, larger image left there.
#pragma once

#include <cstdint>

#include "colour/hsl.h"

constexpr int32_t MaxSide = 650;
constexpr int32_t BufferSize = MaxSide * MaxSide;

struct PixelRec {
  uint32_t colour;  // R + G * 256 + B * 65536, top byte 0
  uint8_t r, g, b;
  uint8_t spare;    // never written or read
  int32_t h, s, l;  // RgbToHsl of r, g, b
};
static_assert(sizeof(PixelRec) == 20);

using ImageBuffer = PixelRec[BufferSize];

extern ImageBuffer OrigImage;
extern ImageBuffer MemImage;
extern ImageBuffer WorkImage;

inline PixelRec& At(ImageBuffer& buffer, int32_t x, int32_t y) { return buffer[x * MaxSide + y]; }
inline const PixelRec& At(const ImageBuffer& buffer, int32_t x, int32_t y) {
  return buffer[x * MaxSide + y];
}

inline uint32_t ColourWord(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

// Writes the colour, its bytes and its H, S, L together, leaving the spare byte.
inline void SetPixel(PixelRec& p, uint8_t r, uint8_t g, uint8_t b) {
  p.colour = ColourWord(r, g, b);
  p.r = r;
  p.g = g;
  p.b = b;
  RgbToHsl(r, g, b, p.h, p.s, p.l);
}

// The seven fields, without the spare byte.
inline void CopyPixel(PixelRec& to, const PixelRec& from) {
  to.colour = from.colour;
  to.r = from.r;
  to.g = from.g;
  to.b = from.b;
  to.h = from.h;
  to.s = from.s;
  to.l = from.l;
}
