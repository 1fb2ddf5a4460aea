// The ICC profile a JPEG carries in its APP2 "ICC_PROFILE" segments: up to
// 255 pieces, each with its number and the count, which may come in any
// order before the first scan. Read from the file's bytes, without libjpeg.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class JpegProfileFind { None, Found, Damaged };

struct JpegProfile {
  std::vector<uint8_t> bytes;  // the pieces joined in their order
  int components = 0;          // of the frame header, when it comes before the first scan
};

// Damaged: pieces missing, repeated, numbered past their count, or a
// profile larger than maxBytes.
JpegProfileFind FindJpegProfile(const uint8_t* data, size_t size, JpegProfile& out, size_t maxBytes);
