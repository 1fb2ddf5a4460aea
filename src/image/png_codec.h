// PNG decoding and encoding in memory through libpng. Every kind of PNG
// (grey, grey with alpha, palette, RGB, RGBA, 1 to 16 bits, interlaced)
// comes out as the colour words of a JPEG decode: 16-bit samples are brought
// to 8 bits by rounding v * 255 / 65535 to nearest, and a picture with
// transparency is laid over white. What a file may ask (pixels, memory, the
// size of its colour profile) is bounded from its header, before anything of
// the picture's size is allocated. The library's errors come back as a
// French message; it never ends the program and never writes to stderr.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/jpeg_codec.h"

struct PngLimits {
  int64_t maxPixels = 300'000'000;
  // The file held in memory, the pixels delivered and, for an interlaced
  // file, the whole picture at its own depth before it is reduced.
  int64_t maxMemory = int64_t(300) << 20;
  // A profile (iCCP) larger than this once inflated is left unread.
  int64_t maxProfileBytes = int64_t(4) << 20;
};

// The colour facts a PNG gives beside its pixels, for the colour management
// that follows the decode.
struct PngColour {
  std::vector<uint8_t> profile;  // iCCP, inflated; empty when there is none
  bool srgb = false;             // an sRGB chunk
  bool hasGamma = false;         // gAMA: the file gamma (0.45455 for 1 / 2.2)
  double gamma = 0;
  bool hasChromaticities = false;  // cHRM: white, red, green, blue as x, y
  double chromaticities[8] = {};
  bool grey = false;  // the file's samples are grey (a grey profile applies)
  bool profileDropped = false;  // an iCCP libpng refused (too large, malformed)
};

// The eight bytes every PNG starts with.
bool IsPngStart(const uint8_t* start, size_t have);

// Looks at the first bytes of a file of fileSize bytes before the rest is
// read: a header that already asks for more than the limits is refused with
// the message the full decode would give. True when nothing is wrong yet.
bool CheckPngStart(const uint8_t* start, size_t have, uint64_t fileSize, std::string& error,
                   const PngLimits& limits = {});

bool ReadPngSize(const uint8_t* data, size_t size, int32_t& width, int32_t& height, std::string& error,
                 const PngLimits& limits = {});

// Where a decode's rows go, one at a time from the top: the picture's size
// first, then each row of colour words (the row is the decoder's, valid
// during the call). An interlaced file is decoded whole before its rows go.
class PngRowSink {
 public:
  virtual ~PngRowSink() = default;
  virtual void Begin(int32_t width, int32_t height) = 0;
  virtual void Row(int32_t y, const uint32_t* words) = 0;
};

// The picture at its own size, its rows to sink; colour (when given)
// receives the colour chunks. On failure returns false, puts the message in
// error, and some rows may have gone already. A damaged image stream, a bad
// checksum of a chunk the picture needs or a file cut short are failures.
bool DecodePngRows(const uint8_t* data, size_t size, PngRowSink& sink, std::string& error,
                   const PngLimits& limits = {}, PngColour* colour = nullptr);

// Encodes w x h colour words (rows stride words apart, top byte ignored) as
// an 8-bit RGB PNG marked sRGB.
bool EncodePng(const uint32_t* words, int32_t stride, int32_t w, int32_t h, std::vector<uint8_t>& out,
               std::string& error);
