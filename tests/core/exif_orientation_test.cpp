// Upright camera photos: the EXIF orientation found in the raw bytes, each
// of the eight orientations applied to small and large files against a
// naive turn-and-mirror reference, and damaged EXIF blocks that must be
// ignored without reading out of bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image/exif_orientation.h"
#include "image/jpeg_codec.h"
#include "image/picture_fit.h"
#include "image/picture_load.h"
#include "image/resample.h"
#include "jpeg_maker.h"
#include "picture_compare.h"

namespace {

using Bytes = std::vector<uint8_t>;

// "Exif\0\0" and a TIFF header whose IFD0 holds one entry.
Bytes ExifBlock(bool bigEndian, uint16_t tag, uint16_t type, uint32_t count, uint16_t value) {
  Bytes b = {'E', 'x', 'i', 'f', 0, 0};
  auto put16 = [&](uint16_t v) {
    b.push_back(bigEndian ? uint8_t(v >> 8) : uint8_t(v));
    b.push_back(bigEndian ? uint8_t(v) : uint8_t(v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    if (bigEndian) { put16(uint16_t(v >> 16)); put16(uint16_t(v)); }
    else { put16(uint16_t(v)); put16(uint16_t(v >> 16)); }
  };
  const uint8_t order = bigEndian ? 'M' : 'I';
  b.push_back(order);
  b.push_back(order);
  put16(42);
  put32(8);
  put16(1);
  put16(tag);
  put16(type);
  put32(count);
  put16(value);
  put16(0);
  put32(0);  // no next IFD
  return b;
}

// The file with an APP1 segment of the given content right after SOI.
Bytes WithApp1(const Bytes& jpeg, const Bytes& content, int declaredLength = -1) {
  const int length = declaredLength >= 0 ? declaredLength : int(content.size()) + 2;
  Bytes out(6 + content.size() + jpeg.size() - 2);
  const uint8_t head[6] = {jpeg[0], jpeg[1], 0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)};
  std::copy(head, head + 6, out.begin());
  std::copy(content.begin(), content.end(), out.begin() + 6);
  std::copy(jpeg.begin() + 2, jpeg.end(), out.begin() + 6 + ptrdiff_t(content.size()));
  return out;
}

Bytes WithOrientation(const Bytes& jpeg, uint16_t value) {
  return WithApp1(jpeg, ExifBlock(false, 0x0112, 3, 1, value));
}

// The naive reference: mirror left to right if asked, then quarter turns clockwise.
DecodedImage Turned(const DecodedImage& in, int32_t orientation) {
  static const struct { bool mirror; int turns; } kHow[9] = {
      {false, 0}, {false, 0}, {true, 0}, {false, 2}, {true, 2}, {true, 3}, {false, 1}, {true, 1}, {false, 3}};
  DecodedImage img = in;
  if (kHow[orientation].mirror)
    for (int32_t y = 0; y < img.height; ++y)
      for (int32_t x = 0; x < img.width; ++x) img.pixels[size_t(y) * img.width + x] = in.pixels[size_t(y) * in.width + (in.width - 1 - x)];
  for (int t = 0; t < kHow[orientation].turns; ++t) {
    DecodedImage cw;
    cw.width = img.height;
    cw.height = img.width;
    cw.pixels.resize(img.pixels.size());
    for (int32_t y = 0; y < cw.height; ++y)
      for (int32_t x = 0; x < cw.width; ++x)
        cw.pixels[size_t(y) * cw.width + x] = img.pixels[size_t(img.height - 1 - x) * img.width + y];
    img = std::move(cw);
  }
  return img;
}

DecodedImage Corner(const DecodedImage& in, int32_t w, int32_t h) {
  DecodedImage out;
  out.width = std::min(in.width, w);
  out.height = std::min(in.height, h);
  for (int32_t y = 0; y < out.height; ++y)
    for (int32_t x = 0; x < out.width; ++x) out.pixels.push_back(in.pixels[size_t(y) * in.width + x]);
  return out;
}

}  // namespace

TEST(ExifOrientation, EachOfTheEightIsShownUpright) {
  // The large files decode their corner again, skipping rows: baseline and progressive.
  const struct {
    int w, h;
    bool progressive;
  } sizes[] = {{64, 48, false}, {1000, 700, false}, {300, 660, false}, {700, 1000, true}};
  for (const auto& [w, h, progressive] : sizes) {
    JpegRecipe r;
    r.quality = 100;
    r.subsample = false;
    r.progressive = progressive;
    const Bytes plain = MakeJpeg(TestPicture(w, h, 7), w, h, r);
    DecodedImage stored;
    std::string error;
    ASSERT_TRUE(DecodeJpeg(plain.data(), plain.size(), stored, error)) << error;
    for (uint16_t o = 1; o <= 8; ++o) {
      SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", orientation " + std::to_string(o));
      const Bytes file = WithExifOrientation(plain, o);
      EXPECT_EQ(FindExifOrientation(file.data(), file.size()), o);
      OpenedPicture opened;
      ASSERT_TRUE(OpenJpegPicture(file.data(), file.size(), opened, error)) << error;
      const DecodedImage upright = Turned(stored, o);
      EXPECT_EQ(opened.width, upright.width);
      EXPECT_EQ(opened.height, upright.height);
      const FrameSize fit = FitPictureArea(upright.width, upright.height);
      EXPECT_EQ(opened.frame.width, fit.width);
      EXPECT_EQ(opened.frame.height, fit.height);
      // The unscaled corner is the upright picture's own pixels, exactly.
      const DecodedImage corner = Corner(upright, 650, 650);
      EXPECT_EQ(opened.topLeft.width, corner.width);
      EXPECT_EQ(opened.topLeft.height, corner.height);
      EXPECT_TRUE(opened.topLeft.pixels == corner.pixels);
      // The scaled whole is the upright picture at the fitted size.
      const int32_t aw = AreaSide(fit.width), ah = AreaSide(fit.height);
      ASSERT_EQ(opened.whole.width, aw);
      ASSERT_EQ(opened.whole.height, ah);
      std::vector<uint32_t> expected(size_t(aw) * ah);
      ResizeWords(View(upright), expected.data(), aw, aw, ah);
      EXPECT_LT(MeanError(opened.whole.pixels, expected), 3.0);
    }
  }
}

// Pictures so narrow that the fit of their stored shape loses a side (a
// stored 2 x 300 would get an area 0 wide) or gains one, in every
// orientation: the fit is made for the upright picture, and both views,
// decoded together or one later, are the upright picture's, never an empty
// or black strip.
TEST(ExifOrientation, NarrowPicturesAreFittedUpright) {
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {2, 1}, {1, 2}, {1, 254}, {2, 300}, {3, 600}, {254, 1}, {300, 2}, {600, 3},
               {1, 1000}, {1000, 1}, {2, 1300}, {1300, 2}, {3, 2000}, {5, 700}, {700, 5}};
  for (const auto& [w, h] : sizes) {
    JpegRecipe r;
    r.quality = 100;
    r.subsample = false;
    const Bytes plain = MakeJpeg(TestPicture(w, h, 3), w, h, r);
    DecodedImage stored;
    std::string error;
    ASSERT_TRUE(DecodeJpeg(plain.data(), plain.size(), stored, error)) << error;
    for (uint16_t o = 1; o <= 8; ++o) {
      SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", orientation " + std::to_string(o));
      const Bytes file = WithExifOrientation(plain, o);
      const DecodedImage upright = Turned(stored, o);
      const FrameSize fit = FitPictureArea(upright.width, upright.height);
      const int32_t aw = AreaSide(fit.width), ah = AreaSide(fit.height);
      std::vector<uint32_t> expectedWhole(size_t(aw) * size_t(ah));
      ResizeWords(View(upright), expectedWhole.data(), aw, aw, ah);
      const DecodedImage expectedCorner = Corner(upright, 650, 650);
      OpenedPicture both, stretched, unstretched;
      ASSERT_TRUE(OpenJpegPicture(file.data(), file.size(), both, error)) << error;
      ASSERT_TRUE(OpenJpegPicture(file.data(), file.size(), stretched, error, {}, PictureViews::Stretched));
      ASSERT_TRUE(OpenJpegPicture(file.data(), file.size(), unstretched, error, {}, PictureViews::Unstretched));
      DecodedImage laterCorner, laterWhole;
      ASSERT_TRUE(DecodePictureView(file.data(), file.size(), stretched, false, laterCorner, error)) << error;
      ASSERT_TRUE(DecodePictureView(file.data(), file.size(), unstretched, true, laterWhole, error)) << error;
      for (const OpenedPicture* p : {&both, &stretched, &unstretched}) {
        EXPECT_EQ(p->width, upright.width);
        EXPECT_EQ(p->height, upright.height);
        EXPECT_EQ(p->frame.width, fit.width);
        EXPECT_EQ(p->frame.height, fit.height);
      }
      const struct {
        const char* view;
        const DecodedImage& whole;
        const DecodedImage& corner;
      } views[] = {{"both at once", both.whole, both.topLeft},
                   {"each alone", stretched.whole, unstretched.topLeft},
                   {"each later", laterWhole, laterCorner}};
      for (const auto& v : views) {
        SCOPED_TRACE(v.view);
        ASSERT_EQ(v.whole.width, aw);
        ASSERT_EQ(v.whole.height, ah);
        // An area with no pixels (a picture 1000 x 1 is fitted to 650 x 0) has nothing to compare.
        if (aw > 0 && ah > 0) {
          EXPECT_LT(MeanError(v.whole.pixels, expectedWhole), 2.0);
        }
        EXPECT_EQ(v.corner.width, expectedCorner.width);
        EXPECT_EQ(v.corner.height, expectedCorner.height);
        EXPECT_TRUE(v.corner.pixels == expectedCorner.pixels);
      }
    }
  }
}

// The orange strip of 2 x 300 stored turned a quarter: upright 300 x 2,
// shown 650 x 4 in its own colour, as the same picture stored 300 x 2 is.
TEST(ExifOrientation, TurnedStripKeepsItsColour) {
  const uint32_t orange = 255 | 200 << 8 | 0 << 16;
  const Bytes wide = MakeJpeg(std::vector<uint32_t>(300 * 2, orange), 300, 2);
  const Bytes turned = WithExifOrientation(MakeJpeg(std::vector<uint32_t>(2 * 300, orange), 2, 300), 6);
  OpenedPicture a, b;
  std::string error;
  ASSERT_TRUE(OpenJpegPicture(wide.data(), wide.size(), a, error)) << error;
  ASSERT_TRUE(OpenJpegPicture(turned.data(), turned.size(), b, error)) << error;
  EXPECT_EQ(b.frame.width, a.frame.width);
  EXPECT_EQ(b.frame.height, a.frame.height);
  ASSERT_EQ(b.whole.width, 650);
  ASSERT_EQ(b.whole.height, 4);
  EXPECT_LT(MeanError(b.whole.pixels, a.whole.pixels), 2.0);
  EXPECT_LT(MeanError(b.whole.pixels, std::vector<uint32_t>(650 * 4, orange | 0xFF000000u)), 4.0);
}

TEST(ExifOrientation, DamagedOrAbsurdBlocksAreIgnored) {
  const Bytes plain = MakeJpeg(TestPicture(40, 30), 40, 30);
  Bytes noNull = ExifBlock(false, 0x0112, 3, 1, 6);
  noNull[5] = 'x';
  Bytes farIfd = ExifBlock(false, 0x0112, 3, 1, 6);
  farIfd[10] = 0xF0;  // IFD0 offset far beyond the block
  Bytes manyEntries = ExifBlock(true, 0x0112, 3, 1, 6);
  manyEntries[14] = manyEntries[15] = 0xFF;  // 65535 entries in a block of a few bytes
  Bytes cut = ExifBlock(false, 0x0112, 3, 1, 6);
  cut.resize(20);
  Bytes badOrder = ExifBlock(false, 0x0112, 3, 1, 6);
  badOrder[6] = 'X';
  const struct {
    const char* name;
    Bytes file;
    int32_t orientation;
  } cases[] = {
      {"no EXIF", plain, 1},
      {"big-endian block", WithApp1(plain, ExifBlock(true, 0x0112, 3, 1, 6)), 6},
      {"value 0", WithOrientation(plain, 0), 1},
      {"value 9", WithOrientation(plain, 9), 1},
      {"value 65535", WithOrientation(plain, 65535), 1},
      {"tag as a LONG", WithApp1(plain, ExifBlock(false, 0x0112, 4, 1, 6)), 1},
      {"count 2", WithApp1(plain, ExifBlock(false, 0x0112, 3, 2, 6)), 1},
      {"another tag only", WithApp1(plain, ExifBlock(false, 0x0110, 3, 1, 6)), 1},
      {"Exif without its zero bytes", WithApp1(plain, noNull), 1},
      {"unknown byte order", WithApp1(plain, badOrder), 1},
      {"IFD0 beyond the block", WithApp1(plain, farIfd), 1},
      {"65535 entries", WithApp1(plain, manyEntries), 1},
      {"segment longer than the file", WithApp1(plain, ExifBlock(false, 0x0112, 3, 1, 6), 0xFFFF), 1},
      {"segment length 0", WithApp1(plain, {}, 0), 1},
      {"block cut inside the IFD", WithApp1(plain, cut), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindExifOrientation(c.file.data(), c.file.size()), c.orientation);
    // Never fatal: the file opens, or is refused by the decoder as it would be without EXIF.
    OpenedPicture opened;
    std::string error;
    if (OpenJpegPicture(c.file.data(), c.file.size(), opened, error)) {
      EXPECT_EQ(opened.width, c.orientation == 6 ? 30 : 40);
    }
  }
  // Every cut of a file with EXIF, and scattered byte changes in its header,
  // stay within the bytes (the sanitizer build checks) and give 1 to 8.
  const Bytes good = WithOrientation(plain, 8);
  for (size_t n = 0; n <= 80; ++n) {
    const int32_t o = FindExifOrientation(good.data(), n);
    EXPECT_TRUE(o >= 1 && o <= 8);
  }
  uint32_t state = 99;
  for (int round = 0; round < 2000; ++round) {
    Bytes bytes = good;
    for (int c = 0; c < 3; ++c) {
      state = state * 1664525u + 1013904223u;
      bytes[2 + (state >> 8) % 60] = uint8_t(state >> 24);
    }
    const int32_t o = FindExifOrientation(bytes.data(), bytes.size());
    ASSERT_TRUE(o >= 1 && o <= 8);
  }
}
