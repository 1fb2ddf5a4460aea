/*
 * Turns one colour word into the texts of the inspector's fields, and cuts the 9 x 9 block around
 * a pixel out of a picture for the zoom cells. Both functions fill an object of the caller's and
 * keep no state between calls.
 */
#include "inspect/pixel_values.h"

#include <charconv>

#include "colour/cie.h"
#include "colour/fixed_text.h"
#include "colour/hsl.h"

namespace {

void Decimal(int64_t value, std::string& out) {
  // The longest int64_t takes 20 characters with its sign, so to_chars cannot run out of room
  // here.
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.assign(text, result.ptr);
}

}  // namespace

void PixelValues(int32_t x, int32_t y, uint32_t colour, int32_t space, PixelValueTexts& out) {
  // Without the mask, a top byte of 0xFF would end up in the nbre number.
  colour &= 0xFFFFFFu;
  const uint8_t r = uint8_t(colour), g = uint8_t(colour >> 8), b = uint8_t(colour >> 16);
  Decimal(x, out.x);
  Decimal(y, out.y);
  Decimal(r, out.r);
  Decimal(g, out.g);
  Decimal(b, out.b);
  int32_t h = 0, s = 0, l = 0;
  RgbToHsl(r, g, b, h, s, l);
  Decimal(h, out.h);
  Decimal(s, out.s);
  Decimal(l, out.l);
  double cx = 0, cy = 0, cz = 0;
  PixelToXyz(colour, cx, cy, cz);
  out.xx = FixedText(cx, 2);
  out.yx = FixedText(cy, 2);
  out.zx = FixedText(cz, 2);
  double le = 0, ae = 0, be = 0;
  XyzToLab(cx, cy, cz, space, le, ae, be);
  out.le = FixedText(le, 2);
  out.ae = FixedText(ae, 2);
  out.be = FixedText(be, 2);
  out.lum = FixedText(LumSRGB(r, g, b), 0);
  Decimal(colour, out.nbre);
}

void ComputeZoomCells(const InspectedPicture& picture, int32_t x, int32_t y, ZoomCells& cells) {
  cells.fill(ZoomNeutralColour);
  for (int32_t r = 1; r <= 9; ++r) {
    // 64 bits keep the offset from overflowing at the ends of the int32_t range; r = 5 gives y
    // itself.
    const int64_t yy = int64_t(y) - 5 + r;
    for (int32_t c = 1; c <= 9; ++c) {
      const int64_t xx = int64_t(x) - 5 + c;
      if (InsidePicture(picture, xx, yy)) cells[size_t((r - 1) * 9 + (c - 1))] = ColourAt(picture, int32_t(xx), int32_t(yy));
    }
  }
}
