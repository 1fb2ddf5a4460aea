// JPEG files of every flavour the program meets, made by libjpeg itself for
// the tests and the benchmarks: baseline, progressive, arithmetic, restart
// intervals, greyscale, RGB, 4:4:4 / 4:2:0, CMYK and YCCK with or without
// Adobe's marker, and progressive files with a chosen number of scans.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class JpegColour { YCbCr, Grey, Rgb, Cmyk, Ycck };

struct JpegRecipe {
  int quality = 92;
  JpegColour colour = JpegColour::YCbCr;
  bool subsample = true;  // 4:2:0; false gives 4:4:4
  bool progressive = false;
  bool arithmetic = false;
  int restartRows = 0;  // a restart marker every so many MCU rows
  int scans = 0;        // > 0: a progressive file of exactly this many scans (3 components)
  bool adobeMarker = true;  // CMYK and YCCK only
};

// pixels are row-major words: R, G, B in the low bytes (grey takes R), or for
// CMYK / YCCK the ink of C, M, Y, K (0 = no ink), stored inverted as Adobe
// applications store it when the recipe writes Adobe's marker.
std::vector<uint8_t> MakeJpeg(const std::vector<uint32_t>& pixels, int w, int h, const JpegRecipe& recipe = {});

// Smooth colours across the whole picture, with every hue and some texture.
std::vector<uint32_t> TestPicture(int w, int h, uint32_t seed = 1);

// A photograph-like picture: gradients, edges and grain, which compresses
// to about 3 bits per pixel at quality 90.
std::vector<uint32_t> PhotoPicture(int w, int h);

// The RGB a CMYK ink gives: (255 - c) * (255 - k) / 255 per channel.
uint32_t InkToRgb(uint32_t ink);

// A hostile file of a few kilobytes: a 16 x 16 colour picture of the given
// number of scans (1: baseline; 0: libjpeg's usual progression), whose frame
// header then declares w x h. Each scan's data ends long before the
// declared picture does, so every scan is a pass over the whole of it.
std::vector<uint8_t> DeclaringSize(int w, int h, int scans, bool arithmetic = false,
                                   JpegColour colour = JpegColour::YCbCr);

// The same from a recipe of its own (sampling, colour, coding, scans).
std::vector<uint8_t> DeclaringSize(int w, int h, const JpegRecipe& recipe);

// Writes bytes to a file; true on success.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// The file with an EXIF block (APP1, little-endian) right after its start,
// whose IFD0 holds only the orientation tag with this value.
std::vector<uint8_t> WithExifOrientation(const std::vector<uint8_t>& jpeg, uint16_t orientation);
