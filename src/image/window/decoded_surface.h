// A decoded picture as a surface, its pixels taken over rather than copied.
#pragma once

#include <utility>

#include <QImage>

#include "image/jpeg_codec.h"
#include "ui/surface.h"

inline QImage SurfaceFromDecoded(DecodedImage&& decoded) {
  return SurfaceTakingWords(std::move(decoded.pixels), decoded.width, decoded.height);
}
// Words already in the screen's order (0xFFRRGGBB).
inline QImage ScreenFromDecoded(DecodedImage&& decoded) {
  return ScreenTakingWords(std::move(decoded.pixels), decoded.width, decoded.height);
}
