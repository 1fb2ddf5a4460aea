// PNG files for the tests and the benchmarks: every colour type and depth
// written by libpng itself, and raw chunks put together by hand for the
// files libpng would refuse to write (a lying header, a bad checksum).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngRecipe {
  int colourType = 2;  // PNG_COLOR_TYPE_*: 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  int depth = 8;
  bool interlaced = false;
  std::vector<uint32_t> palette;  // R, G, B, A in the low bytes up; colour type 3
  bool transparentColour = false;  // a tRNS for grey or RGB: the sample values below
  uint16_t transparent[3] = {};
  std::vector<uint8_t> profile;  // an iCCP chunk
  bool srgb = false;
  double gamma = 0;  // a gAMA chunk when > 0
  bool chromaticities = false;
  double chrm[8] = {};  // white, red, green, blue as x, y
};

// samples: per pixel, row after row, the file's channels (1 to 4) at its
// depth, as plain numbers (a palette index for colour type 3).
std::vector<uint8_t> MakePng(const std::vector<uint16_t>& samples, int w, int h, const PngRecipe& recipe = {});

// One chunk: length, type, data and its CRC; with badCrc the CRC is wrong.
std::vector<uint8_t> PngChunk(const char type[4], const std::vector<uint8_t>& data, bool badCrc = false);
// The 8-byte signature.
std::vector<uint8_t> PngSignature();
// An IHDR chunk's data.
std::vector<uint8_t> PngHeader(uint32_t w, uint32_t h, int depth, int colourType, bool interlaced = false);
// bytes compressed by zlib.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes);

// Where in a PNG the first chunk of that type starts (at its length), or -1.
long FindPngChunk(const std::vector<uint8_t>& png, const char type[4]);
