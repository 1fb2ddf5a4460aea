// JPEG decoding and encoding in memory through libjpeg. The library's errors
// come back as a message; it never ends the program and never writes to
// stderr. What a file may ask of the decoder (pixels, memory, scans) is
// bounded from its header, before anything of the picture's size is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A decoded picture: row-major 32-bit words, each the colour word
// (R + G * 256 + B * 65536) with a top byte 0xFF.
struct DecodedImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

struct JpegLimits {
  int64_t maxPixels = 300'000'000;       // declared width x height
  // All a decode needs, in bytes: the file held in memory, libjpeg's
  // whole-image buffers (a file read in several scans keeps every DCT
  // coefficient of the picture until its last scan: a progressive 4:2:0
  // file of about 100 megapixels fills them alone) and the pixels delivered.
  int64_t maxMemory = int64_t(300) << 20;
  int32_t maxScans = 100;  // counted in the file before its first scan is decoded
  // The time of a decode follows the size of its entropy-coded data: here
  // about 260 MB a second for a single-scan Huffman file, 64 for a
  // progressive one and 10 for arithmetic coding, which these keep near a
  // second.
  int64_t maxProgressiveBytes = int64_t(64) << 20;
  int64_t maxArithmeticBytes = int64_t(10) << 20;
  // A small file may declare a huge picture: the decoder still walks every
  // 8 x 8 block of every component, data or not, and for arithmetic coding
  // or several scans that walk is slow. Measured here on files of a few
  // hundred bytes declaring 25 to 300 megapixels (the slowest of 4:2:0,
  // 4:4:4, grey and CMYK): 3.3 million blocks a second for arithmetic
  // coding in one scan, 2.2 million for progressive arithmetic coding and
  // 3.7 million for progressive Huffman coding. A declared picture whose
  // walk takes longer than maxWalkSeconds at that rate is refused from its
  // header, which leaves the rest of the 2 s of an open to the reading, the
  // data and the capture.
  double maxWalkSeconds = 1.5;
  int64_t arithmeticBlocksPerSecond = 3'300'000;
  int64_t progressiveArithmeticBlocksPerSecond = 2'200'000;
  int64_t progressiveBlocksPerSecond = 3'700'000;
};

// Which part of the picture to decode, and at which scale.
struct JpegRequest {
  // libjpeg's DCT scaling in eighths, 1 to 8: a side of n pixels comes out
  // as n * scaleEighths / 8, rounded up.
  int32_t scaleEighths = 8;
  int32_t maxRows = INT32_MAX;     // only the top rows
  int32_t maxColumns = INT32_MAX;  // only the left columns
  int32_t firstRow = 0;            // counted from here (a corner other than the top-left)
  int32_t firstColumn = 0;
  // For a CMYK or YCCK file: turns each row of ink (C, M, Y, K bytes, 0 =
  // no ink) into colour words in place, instead of the plain inversion.
  void (*inkToColour)(const void* context, uint32_t* words, int32_t count) = nullptr;
  const void* inkContext = nullptr;
};

// Looks at the first bytes of a file of fileSize bytes before the rest is
// read: a file that does not start as a JPEG, or whose header (when it lies
// within those bytes) already asks for more than the limits, is refused with
// the message the full decode would give. True when nothing is wrong yet.
bool CheckJpegStart(const uint8_t* start, size_t have, uint64_t fileSize, std::string& error,
                    const JpegLimits& limits = {});

// The file's own width and height, once its header passed the limits.
bool ReadJpegSize(const uint8_t* data, size_t size, int32_t& width, int32_t& height,
                  std::string& error, const JpegLimits& limits = {});

// On failure returns false, leaves out unchanged and puts the message in
// error. Warnings (a truncated file, corrupt scan data) are not failures:
// the picture comes out as the library decodes it.
bool DecodeJpeg(const uint8_t* data, size_t size, const JpegRequest& request, DecodedImage& out,
                std::string& error, const JpegLimits& limits = {});

// The whole picture at its own size.
inline bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
  return DecodeJpeg(data, size, JpegRequest{}, out, error);
}

// Encodes w x h colour words (rows stride words apart, top byte ignored) as
// a baseline three-component JPEG of quality 75.
bool EncodeJpeg(const uint32_t* words, int32_t stride, int32_t w, int32_t h,
                std::vector<uint8_t>& out, std::string& error);
