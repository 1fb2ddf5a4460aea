/*
 * Encodes sample arrays as PNG through libpng into a byte vector, and builds single chunks by hand
 * with zlib's checksum and compression. libpng hands its output and its errors to small callbacks:
 * bytes are appended to the vector, and an error becomes an exception that MakePng catches to free
 * libpng's structures before passing it on. The hand-built pieces are independent of each other,
 * and nothing checks that they agree, so a test can join contradictory ones.
 */
#include "png_maker.h"

#include <cstring>
#include <stdexcept>

#include <png.h>
#include <zlib.h>

namespace {

void Append(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void NoFlush(png_structp) {}
// libpng does not allow its error handler to return. Throwing, unlike a long jump, also runs the
// destructors of MakePng's vectors.
[[noreturn]] void Fail(png_structp, png_const_charp message) { throw std::runtime_error(message); }

// Most significant byte first, as PNG stores its numbers: 300 becomes 00 00 01 2C.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

}  // namespace

std::vector<uint8_t> MakePng(const std::vector<uint16_t>& samples, int w, int h, const PngRecipe& r) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, nullptr);
  png_infop info = png_create_info_struct(png);
  try {
    png_set_write_fn(png, &out, Append, NoFlush);
    png_set_IHDR(png, info, w, h, r.depth, r.colourType, r.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const int channels = r.colourType == 0 || r.colourType == 3 ? 1 : r.colourType == 4 ? 2 : r.colourType == 2 ? 3 : 4;
    if (r.colourType == 3) {
      std::vector<png_color> colours;
      std::vector<png_byte> alphas;
      // Every palette entry gets an alpha, opaque ones too, so the tRNS chunk is as long as the
      // palette.
      for (uint32_t c : r.palette) {
        colours.push_back({png_byte(c), png_byte(c >> 8), png_byte(c >> 16)});
        alphas.push_back(png_byte(c >> 24));
      }
      png_set_PLTE(png, info, colours.data(), int(colours.size()));
      png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    }
    if (r.transparentColour) {
      png_color_16 t{};
      // A grey picture reads gray and an RGB one red, green and blue, so the first value serves
      // both.
      t.gray = t.red = r.transparent[0];
      t.green = r.transparent[1];
      t.blue = r.transparent[2];
      png_set_tRNS(png, info, nullptr, 0, &t);
    }
    if (!r.profile.empty())
      png_set_iCCP(png, info, "test", 0, r.profile.data(), png_uint_32(r.profile.size()));
    if (r.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    if (r.gamma > 0) png_set_gAMA(png, info, r.gamma);
    if (r.chromaticities)
      png_set_cHRM(png, info, r.chrm[0], r.chrm[1], r.chrm[2], r.chrm[3], r.chrm[4], r.chrm[5], r.chrm[6], r.chrm[7]);
    // From here on libpng treats errors it deems benign as warnings and goes on writing instead of
    // calling Fail.
    png_set_benign_errors(png, 1);
    png_write_info(png, info);
    // Rows packed as the file stores them.
    const size_t rowBytes = (size_t(w) * channels * r.depth + 7) / 8;
    // Rows start zeroed because samples below 8 bits are combined into their bytes with |=.
    std::vector<std::vector<uint8_t>> rows(h, std::vector<uint8_t>(rowBytes));
    for (int y = 0; y < h; ++y) {
      for (int i = 0; i < w * channels; ++i) {
        const uint16_t v = samples[size_t(y) * w * channels + i];
        if (r.depth == 16) {
          rows[y][2 * i] = uint8_t(v >> 8);
          rows[y][2 * i + 1] = uint8_t(v);
        } else if (r.depth == 8) {
          rows[y][i] = uint8_t(v);
        } else {
          // Samples fill a byte from its high bits down. At depth 2, sample 5 starts at bit 10, so
          // it goes into byte 1 shifted left by 4. A value too large for the depth would overwrite
          // its neighbours' bits.
          const int bit = i * r.depth;
          rows[y][bit / 8] |= uint8_t(v << (8 - r.depth - bit % 8));
        }
      }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    // Takes all rows at once and makes the Adam7 passes itself, so interlaced files need no other
    // code.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
  } catch (...) {
    png_destroy_write_struct(&png, &info);
    throw;
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<uint8_t> PngChunk(const char type[4], const std::vector<uint8_t>& data, bool badCrc) {
  std::vector<uint8_t> out;
  out.reserve(data.size() + 12);
  Put32(out, uint32_t(data.size()));
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(type[i]));
  for (uint8_t b : data) out.push_back(b);
  // The checksum covers type and data but not the length.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  // Given a null pointer, crc32 returns its start value and would lose the type's part, so empty
  // data is skipped.
  if (!data.empty()) crc = crc32(crc, data.data(), uInt(data.size()));
  Put32(out, uint32_t(crc) ^ (badCrc ? 1u : 0u));
  return out;
}

std::vector<uint8_t> PngSignature() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}; }

std::vector<uint8_t> PngHeader(uint32_t w, uint32_t h, int depth, int colourType, bool interlaced) {
  std::vector<uint8_t> out;
  Put32(out, w);
  Put32(out, h);
  out.push_back(uint8_t(depth));
  out.push_back(uint8_t(colourType));
  out.push_back(0);
  out.push_back(0);
  out.push_back(interlaced ? 1 : 0);
  return out;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes) {
  // size goes in as the room available, the worst case for this input, and comes back as the
  // length used.
  uLongf size = compressBound(uLong(bytes.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, bytes.data(), uLong(bytes.size()), 9) != Z_OK) throw std::runtime_error("zlib");
  out.resize(size);
  return out;
}

long FindPngChunk(const std::vector<uint8_t>& png, const char type[4]) {
  size_t at = 8;
  while (at + 8 <= png.size()) {
    const uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
    if (std::memcmp(png.data() + at + 4, type, 4) == 0) return long(at);
    // A chunk is its data plus 12 bytes of length, type and checksum: after an IHDR at 8 with 13
    // bytes the next starts at 33. A length reaching past the end stops the loop, and the result
    // is -1.
    at += 12 + size_t(length);
  }
  return -1;
}
