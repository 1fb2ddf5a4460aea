// JPEG decoding from memory through libjpeg. The library's errors come back
// as a message; it never ends the program and never writes to stderr.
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

// Decodes a whole JPEG held in memory. On failure returns false, leaves out
// unchanged and puts the library's message in error.
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string& error);
