// Pixel surfaces: a QImage whose 32-bit pixels are the colour words of the
// core (R, G, B, X bytes in memory) with an opaque top byte.
#pragma once

#include <cstdint>
#include <vector>

#include <QImage>

QImage MakeSurface(int width, int height);

// Words of a surface row, and the distance between rows in words.
inline uint32_t* SurfaceRow(QImage& image, int y) {
  return reinterpret_cast<uint32_t*>(image.scanLine(y));
}
inline const uint32_t* SurfaceRow(const QImage& image, int y) {
  return reinterpret_cast<const uint32_t*>(image.constScanLine(y));
}
inline int SurfaceStride(const QImage& image) { return int(image.bytesPerLine() / 4); }

// A plain row-major array of colour words (top byte ignored) as a surface.
QImage SurfaceFromWords(const uint32_t* words, int width, int height);

// The area of a surface in the screen's own word order (0xFFRRGGBB, what
// Format_RGB32 holds), into `screen`, made the surface's size if it is not.
// The screen takes these words as they are; a surface drawn as it stands
// is converted by the painter on every repaint, at several times the cost.
void SurfaceToScreen(const QImage& surface, const QRect& area, QImage& screen);

// Takes over a row-major array of colour words (width x height, the top byte
// ignored) without copying it: a decoded picture becomes a surface for free.
QImage SurfaceTakingWords(std::vector<uint32_t>&& words, int width, int height);
// The same for words already in the screen's order: a Format_RGB32 image.
QImage ScreenTakingWords(std::vector<uint32_t>&& words, int width, int height);
