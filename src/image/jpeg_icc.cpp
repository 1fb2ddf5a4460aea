/*
 * Walks the marker segments from just after the start marker to the first scan, noting the
 * component count of a frame header and pointing at each numbered ICC piece inside the caller's
 * bytes. Nothing is copied during the walk; the pieces are joined by number only once all of them
 * are accounted for.
 */
#include "image/jpeg_icc.h"

#include <array>
#include <cstring>

JpegProfileFind FindJpegProfile(const uint8_t* data, size_t size, JpegProfile& out, size_t maxBytes) {
  out = {};
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return JpegProfileFind::None;
  struct Piece {
    const uint8_t* at = nullptr;
    size_t length = 0;
  };
  std::array<Piece, 256> pieces{};
  int count = 0, seen = 0;
  bool damaged = false;
  size_t total = 0;
  size_t p = 2;
  while (p + 4 <= size) {
    if (data[p] != 0xFF) break;  // not a marker where one belongs: the decoder's to report
    const uint8_t marker = data[p + 1];
    if (marker == 0xFF) {  // fill byte
      ++p;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      p += 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) break;  // the first scan: the profile comes before it
    // The length counts its own two bytes but not the marker's: 00 10 gives 16, so 14 bytes of
    // body, and the next marker lies 18 bytes on.
    const size_t length = size_t(data[p + 2]) << 8 | data[p + 3];
    if (length < 2 || p + 2 + length > size) break;
    const uint8_t* body = data + p + 4;
    const size_t bodyLength = length - 2;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    // Stays set even when the result is None or Damaged.
    if (frame && bodyLength >= 6) out.components = body[5];
    if (marker == 0xE2 && bodyLength >= 14 && std::memcmp(body, "ICC_PROFILE\0", 12) == 0) {
      const int number = body[12], of = body[13];
      if (number == 0 || of == 0 || number > of || (count != 0 && of != count) || pieces[number].at) {
        damaged = true;
      } else {
        count = of;
        pieces[number] = {body + 14, bodyLength - 14};
        ++seen;
        total += bodyLength - 14;
      }
    }
    p += 2 + length;
  }
  if (seen == 0 && !damaged) return JpegProfileFind::None;
  // The accepted numbers are distinct and at most count, so seen equal to count means that none is
  // missing.
  if (damaged || seen != count || total > maxBytes) return JpegProfileFind::Damaged;
  out.bytes.reserve(total);
  for (int i = 1; i <= count; ++i) out.bytes.insert(out.bytes.end(), pieces[i].at, pieces[i].at + pieces[i].length);
  return JpegProfileFind::Found;
}
