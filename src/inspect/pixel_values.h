// What the inspector shows of the pixel under the pointer and of its 9 x 9
// neighbourhood, read from the colour words of the picture that is shown:
// the texts of the value fields and the colours of the zoom cells.
//
//   X, Y, Z  PixelToXyz(colour): sRGB decoding and the "sRGB D65" matrix
//   L, a, b  XyzToLab(X, Y, Z, space): space picks only the reference white
//   Lum.     LumSRGB(R, G, B) with no decimals
#pragma once

#include <array>
#include <cstdint>
#include <string>

// A picture as rows of colour words (top byte ignored), `stride` words apart.
struct InspectedPicture {
  const uint32_t* words = nullptr;
  int32_t stride = 0;
  int32_t width = 0;
  int32_t height = 0;
};

inline bool InsidePicture(const InspectedPicture& p, int64_t x, int64_t y) {
  return p.words && x >= 0 && y >= 0 && x < p.width && y < p.height;
}

// The colour word at a place inside the picture.
inline uint32_t ColourAt(const InspectedPicture& p, int32_t x, int32_t y) {
  return p.words[size_t(y) * size_t(p.stride) + size_t(x)] & 0xFFFFFFu;
}

struct PixelValueTexts {
  std::string x, y;
  std::string r, g, b;
  std::string h, s, l;
  std::string xx, yx, zx;  // CIE X, Y, Z
  std::string le, ae, be;  // CIE L*, a*, b*
  std::string lum;
  std::string nbre;  // the colour word
};

// The texts for the pixel of colour `colour` at (x, y); `space` is the
// working space whose white is the reference white of L*a*b*.
void PixelValues(int32_t x, int32_t y, uint32_t colour, int32_t space, PixelValueTexts& out);

// Cream, shown by a cell whose pixel lies outside the picture.
constexpr uint32_t ZoomNeutralColour = 0xF0FBFFu;

// Cell (r, c), r and c in 1..9, is cells[(r - 1) * 9 + (c - 1)] and shows the
// pixel at (x - 5 + c, y - 5 + r).
using ZoomCells = std::array<uint32_t, 81>;
void ComputeZoomCells(const InspectedPicture& picture, int32_t x, int32_t y, ZoomCells& cells);
