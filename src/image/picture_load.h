// Opening a JPEG for the picture area, and the rule by which the picture
// area shows its loaded picture over W x H. An opened file keeps two small
// pictures rather than its own full-size pixels: the whole picture scaled to
// the fitted area (what "Stretch" on shows) and its top-left corner at its
// own size (what "Stretch" off shows), so a 60-megapixel photograph never
// costs more than a few megabytes once open. Each is a decode of its own
// (the corner at full scale, the whole at a reduced one), so an open decodes
// only the one that is shown, and the other waits until it is asked for.
// A photo stored turned (EXIF orientation) is made upright first: its
// upright size is fitted, and each view is one decode of the stored pixels
// it needs, turned afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/jpeg_codec.h"
#include "image/picture_fit.h"
#include "image/resample.h"

struct OpenedPicture {
  int32_t width = 0;  // the file's own size upright, shown in PaLa and PaHa
  int32_t height = 0;
  int32_t orientation = 1;  // how the stored pixels are turned upright (EXIF, 1 to 8)
  FrameSize frame;        // FitPictureArea of that size
  DecodedImage whole;     // the whole picture scaled to the fitted W x H
  DecodedImage topLeft;   // the file's own pixels from the top-left corner, at most MaxSide x MaxSide
};

enum class PictureViews { Both, Stretched, Unstretched };

// Decodes the header and the views asked for; a picture no larger than the
// picture area gives both from one decode. On failure returns false with
// the library's message and leaves out unchanged.
bool OpenJpegPicture(const uint8_t* data, size_t size, OpenedPicture& out, std::string& error,
                     const JpegLimits& limits = {}, PictureViews views = PictureViews::Both);

// The view an open left out, from the same file: the whole picture scaled
// (stretch) or the corner, both upright; opened gives the sizes and the
// orientation. On failure returns false with the library's message.
bool DecodePictureView(const uint8_t* data, size_t size, const OpenedPicture& opened, bool stretch,
                       DecodedImage& out, std::string& error, const JpegLimits& limits = {});

inline WordsView View(const DecodedImage& image) {
  return {image.pixels.data(), image.width, image.width, image.height};
}

// The panel colour where an unstretched picture does not reach: R = G = B = 210.
constexpr uint32_t PanelGreyWord = 0xFFD2D2D2u;

// What the picture area shows over w x h: with stretch on, the whole
// picture scaled to w x h; with it off, the top-left picture at its own size
// from the corner, cut at w x h, on the panel grey.
void RenderPicture(const WordsView& whole, const WordsView& topLeft, bool stretch, uint32_t* out,
                   int32_t stride, int32_t w, int32_t h);
