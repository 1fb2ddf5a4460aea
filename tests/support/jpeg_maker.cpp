// libjpeg's encoder with the settings each flavour needs. A failure here is
// a fault of the test itself, so libjpeg's own error handling (which ends
// the program with its message) is kept.
#include "jpeg_maker.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// One DC scan for the three components, then AC bands split as evenly as
// possible between them, each band of one component.
std::vector<jpeg_scan_info> ScanScript(int scans) {
  // Band edges come from the integer division 63 * b / bands, so a component's bands cover
  // coefficients 1 to 63 without gap or overlap. With scans = 5 there are four AC scans: component
  // 0 gets 1..31 and 32..63, the other two get 1..63 each. Up to 63 bands a component (190 scans)
  // no band is empty; with 64 the first would run from 1 to 0.
  std::vector<jpeg_scan_info> script;
  jpeg_scan_info dc{};
  dc.comps_in_scan = 3;
  for (int c = 0; c < 3; ++c) dc.component_index[c] = c;
  script.push_back(dc);
  const int ac = scans - 1;
  for (int c = 0; c < 3; ++c) {
    const int bands = ac / 3 + (c < ac % 3 ? 1 : 0);
    for (int b = 0; b < bands; ++b) {
      jpeg_scan_info s{};
      s.comps_in_scan = 1;
      s.component_index[0] = c;
      s.Ss = 1 + 63 * b / bands;
      s.Se = 63 * (b + 1) / bands;
      script.push_back(s);
    }
  }
  return script;
}

}  // namespace

// The encoder is set up in libjpeg's order, since each setter overwrites part of what earlier ones
// chose: defaults, colour space, then the recipe's changes. Words are then turned into bytes one
// row at a time. pixels must hold at least w * h words.
std::vector<uint8_t> MakeJpeg(const std::vector<uint32_t>& pixels, int w, int h, const JpegRecipe& recipe) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates and grows its own. buffer and size hold the final values
  // only after jpeg_finish_compress, and the caller frees the memory.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(w);
  cinfo.image_height = JDIMENSION(h);
  const bool ink = recipe.colour == JpegColour::Cmyk || recipe.colour == JpegColour::Ycck;
  const bool grey = recipe.colour == JpegColour::Grey;
  cinfo.input_components = grey ? 1 : 4;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : ink ? JCS_CMYK : JCS_EXT_RGBX;
  // Reads in_color_space, so that has to be set before. For RGBX input it picks YCbCr with 2 x 2
  // luma sampling, which is why the YCbCr case below has nothing to do.
  jpeg_set_defaults(&cinfo);
  switch (recipe.colour) {
    case JpegColour::Grey: jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE); break;
    case JpegColour::Rgb: jpeg_set_colorspace(&cinfo, JCS_RGB); break;
    case JpegColour::Cmyk: jpeg_set_colorspace(&cinfo, JCS_CMYK); break;
    case JpegColour::Ycck: jpeg_set_colorspace(&cinfo, JCS_YCCK); break;
    case JpegColour::YCbCr: break;
  }
  // jpeg_set_colorspace turns the marker on for CMYK and YCCK, so it can be turned off only after
  // the switch.
  if (ink && !recipe.adobeMarker) cinfo.write_Adobe_marker = FALSE;
  // Chroma is already 1 x 1, so bringing luma down from 2 x 2 to the same gives 4:4:4.
  if (recipe.colour == JpegColour::YCbCr && !recipe.subsample)
    cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
  jpeg_set_quality(&cinfo, recipe.quality, TRUE);
  if (recipe.progressive) jpeg_simple_progression(&cinfo);
  // libjpeg keeps only a pointer to the script and reads it until the file is finished, so the
  // vector lives outside the if. It replaces any progression set just above.
  std::vector<jpeg_scan_info> script;
  if (recipe.scans > 0) {
    script = ScanScript(recipe.scans);
    cinfo.scan_info = script.data();
    cinfo.num_scans = int(script.size());
  }
  cinfo.arith_code = recipe.arithmetic ? TRUE : FALSE;
  cinfo.restart_in_rows = recipe.restartRows;
  jpeg_start_compress(&cinfo, TRUE);

  // Four bytes a pixel fit every flavour; grey uses only the first w of them.
  std::vector<uint8_t> row(size_t(w) * 4);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint32_t* src = pixels.data() + size_t(cinfo.next_scanline) * w;
    for (int x = 0; x < w; ++x) {
      const uint32_t c = src[x];
      if (grey) {
        row[x] = uint8_t(c);
      } else {
        for (int b = 0; b < 4; ++b) {
          const uint8_t v = uint8_t(c >> (8 * b));
          // adobeMarker is true by default, so ink must be tested too or RGB pictures would come
          // out inverted. An ink of 64 is stored as 191 with the marker and as 64 without it.
          row[size_t(x) * 4 + b] = ink && recipe.adobeMarker ? uint8_t(255 - v) : v;
        }
      }
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// The noise comes from a generator stepped once a pixel in unsigned arithmetic, which wraps, so
// the same size and seed give the same picture everywhere. Its top three bits less 4 give -4 to 3.
std::vector<uint32_t> TestPicture(int w, int h, uint32_t seed) {
  std::vector<uint32_t> words(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = int(seed >> 29) - 4;
      auto clamp = [](double v) { return uint32_t(std::clamp(v, 0.0, 255.0)); };
      // The divisor is at least 1, so a picture one pixel wide or high does not divide by zero.
      // Otherwise u and v reach exactly 1 at the last column and row.
      const double u = double(x) / std::max(w - 1, 1), v = double(y) / std::max(h - 1, 1);
      const uint32_t r = clamp(30 + 200 * u + noise);
      const uint32_t g = clamp(128 + 100 * std::sin(6.0 * v + 2.0 * u) + noise);
      const uint32_t b = clamp(220 - 180 * v * u + noise);
      words[size_t(y) * w + x] = r | g << 8 | b << 16 | 0xFF000000u;
    }
  return words;
}

std::vector<uint32_t> PhotoPicture(int w, int h) {
  std::vector<uint32_t> words(size_t(w) * h);
  uint32_t seed = 2024;
  for (int y = 0; y < h; ++y) {
    const double v = double(y) / h;
    for (int x = 0; x < w; ++x) {
      const double u = double(x) / w;
      seed = seed * 1664525u + 1013904223u;
      // The top five bits give 0 to 31, hence grain from -16 to 15.
      const int grain = int(seed >> 27) - 16;
      // Tiles of a few dozen pixels give the edges a photograph has.
      const int tile = ((x / 37) * 7 + (y / 23) * 13) % 11;
      auto clamp = [](double c) { return uint32_t(std::clamp(c, 0.0, 255.0)); };
      // Going one tile right or down always changes tile, so every border is an edge: from x = 36
      // to 37 in the top row it goes from 0 to 7, and red jumps by 42. Clamping matters here:
      // green can reach 120 + 90 + 50 + 15 = 275, whose ninth bit would spill into blue.
      const uint32_t r = clamp(40 + 150 * u + 6 * tile + grain);
      const uint32_t g = clamp(120 + 90 * std::sin(9 * v + 3 * u) + 5 * tile + grain);
      const uint32_t b = clamp(200 - 150 * v + 4 * tile - grain);
      words[size_t(y) * w + x] = r | g << 8 | b << 16 | 0xFF000000u;
    }
  }
  return words;
}

// Adding 127 before the division rounds to the nearest level: for c = 55 and k = 105, 200 * 150 =
// 30000, and 30127 / 255 gives 118 where plain division would give 117. The result is opaque.
uint32_t InkToRgb(uint32_t ink) {
  const uint32_t k = 255 - (ink >> 24);
  uint32_t rgb = 0xFF000000u;
  for (int b = 0; b < 3; ++b) rgb |= ((255 - ((ink >> (8 * b)) & 255)) * k + 127) / 255 << (8 * b);
  return rgb;
}

std::vector<uint8_t> DeclaringSize(int w, int h, int scans, bool arithmetic, JpegColour colour) {
  JpegRecipe recipe;
  recipe.colour = colour;
  recipe.arithmetic = arithmetic;
  recipe.progressive = scans != 1;
  // With scans = 0 the recipe keeps no script, so MakeJpeg stays with jpeg_simple_progression.
  if (scans > 1) recipe.scans = scans;
  return DeclaringSize(w, h, recipe);
}

// Only the four size bytes of the first frame header change; the coded data stays that of 16 x 16
// pixels. Sizes are cut to 16 bits, so w and h must not exceed 65535.
std::vector<uint8_t> DeclaringSize(int w, int h, const JpegRecipe& recipe) {
  std::vector<uint8_t> bytes = MakeJpeg(TestPicture(16, 16), 16, 16, recipe);
  for (size_t i = 2; i + 9 < bytes.size(); ++i) {
    const uint8_t m = bytes[i + 1];
    // These are the baseline, extended and progressive frame headers, Huffman or arithmetic. The
    // range cannot be taken whole, because C4 (Huffman tables) and CC (arithmetic conditioning)
    // lie in it. After the marker come two length bytes and one of precision, so the height starts
    // at i + 5.
    if (bytes[i] != 0xFF || !(m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC9 || m == 0xCA)) continue;
    bytes[i + 5] = uint8_t(h >> 8);
    bytes[i + 6] = uint8_t(h);
    bytes[i + 7] = uint8_t(w >> 8);
    bytes[i + 8] = uint8_t(w);
    break;
  }
  return bytes;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // An empty vector's data() may be null, which fwrite must not be given.
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose writes out what is still buffered, so a full disk may show only here. It is called
  // first so that the file is closed even after a failed write.
  return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> WithExifOrientation(const std::vector<uint8_t>& jpeg, uint16_t orientation) {
  const uint8_t lo = uint8_t(orientation), hi = uint8_t(orientation >> 8);
  const std::vector<uint8_t> exif = {
      'E', 'x', 'i', 'f', 0, 0,                    // the block's name
      'I', 'I', 42, 0, 8, 0, 0, 0,                 // TIFF header: little-endian, IFD0 at 8
      1, 0,                                        // one entry
      0x12, 0x01, 3, 0, 1, 0, 0, 0, lo, hi, 0, 0,  // orientation, SHORT, count 1, value
      0, 0, 0, 0};                                 // no next IFD
  // The length field counts its own two bytes but not the marker: 32 bytes of data give 34. The
  // file grows by 36.
  const size_t length = exif.size() + 2;
  std::vector<uint8_t> out(jpeg.size() + 4 + exif.size());
  out[0] = jpeg[0];
  out[1] = jpeg[1];
  out[2] = 0xFF;
  out[3] = 0xE1;
  out[4] = uint8_t(length >> 8);
  out[5] = uint8_t(length);
  std::copy(exif.begin(), exif.end(), out.begin() + 6);
  // Everything after the two-byte start marker follows unchanged, so jpeg must hold at least those
  // two bytes.
  std::copy(jpeg.begin() + 2, jpeg.end(), out.begin() + 6 + std::ptrdiff_t(exif.size()));
  return out;
}
