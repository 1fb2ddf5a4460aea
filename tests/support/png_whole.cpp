/*
 * Gathers the rows that DecodePngRows delivers into one picture. Begin sizes the buffer that Row
 * copies into, so it has to come first. The picture is built in a local sink and moved out only
 * after a successful decode.
 */
#include "png_whole.h"

#include <cstring>
#include <utility>

namespace {

struct WholePicture : PngRowSink {
  DecodedImage image;
  void Begin(int32_t width, int32_t height) override {
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * size_t(height));
  }
  void Row(int32_t y, const uint32_t* words) override {
    std::memcpy(image.pixels.data() + size_t(y) * size_t(image.width), words, size_t(image.width) * 4);
  }
};

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out, std::string& error, const PngLimits& limits,
               PngColour* colour) {
  WholePicture whole;
  if (!DecodePngRows(data, size, whole, error, limits, colour)) return false;
  out = std::move(whole.image);
  return true;
}
