// The PNG and profile fuzzing entry over damaged and hostile files made from
// good ones: every cut, scattered byte changes with and without their
// chunk's checksum set right again, rewritten header fields, and profiles
// with their header and tag table changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <zlib.h>

#include "icc_maker.h"
#include "jpeg_maker.h"
#include "picture_fuzz.h"
#include "png_maker.h"

namespace {

// One undamaged file to start from: the name labels failures in the trace, and each damaging step
// works on its own copy of the bytes or on a shorter length of them.
struct Seed {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Fixed pattern of samples within 0..top, the same on every run; the i / 7 term shifts the
// sequence a little every seven samples.
std::vector<uint16_t> Samples(int w, int h, int channels, int top) {
  std::vector<uint16_t> out;
  for (int i = 0; i < w * h * channels; ++i) out.push_back(uint16_t((i * 37 + i / 7) % (top + 1)));
  return out;
}

std::vector<Seed> Seeds() {
  // Builds a 23 x 17 picture. Neither side is a multiple of 8, so the interlaced ones end in
  // incomplete 8 x 8 blocks. The set callback runs after the common fields are filled in, so it
  // can add to them or override them.
  auto png = [](const char* name, int type, int depth, bool interlaced, auto set) {
    PngRecipe r;
    r.colourType = type;
    r.depth = depth;
    r.interlaced = interlaced;
    if (type == 3)
      for (int i = 0; i < (1 << depth); ++i) r.palette.push_back(0x80000000u + uint32_t(i) * 0x010305u);
    set(r);
    // Samples per pixel by PNG colour type: grey and palette 1, grey with alpha 2, RGB 3, RGBA 4.
    // For a palette the samples are indexes: at depth 4 they stay within 0..15, matching its 16
    // entries.
    const int channels = type == 0 || type == 3 ? 1 : type == 4 ? 2 : type == 2 ? 3 : 4;
    return Seed{name, MakePng(Samples(23, 17, channels, (1 << depth) - 1), 23, 17, r)};
  };
  const std::vector<uint8_t> p3 = MakeProfile(TestProfile::DisplayP3, "Display P3");
  return {
      png("RGB 8", 2, 8, false, [](PngRecipe&) {}),
      png("RGBA 16 interlaced", 6, 16, true, [](PngRecipe&) {}),
      png("palette 4", 3, 4, false, [](PngRecipe&) {}),
      png("grey alpha 8 interlaced", 4, 8, true, [](PngRecipe&) {}),
      png("grey 2 with gAMA", 0, 2, false, [](PngRecipe& r) { r.gamma = 0.6; }),
      png("RGB 8 with a profile", 2, 8, false, [&p3](PngRecipe& r) { r.profile = p3; }),
      {"JPEG with a profile", WithJpegProfile(MakeJpeg(TestPicture(40, 30), 40, 30), p3, 2, {2, 1})},
  };
}

// Sets every chunk's CRC right again, so that a change reaches the decoder
// past the checksum.
void FixCrcs(std::vector<uint8_t>& png) {
  // The chunks begin after the 8-byte signature; each has 12 bytes besides its data: length, type
  // and CRC.
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const size_t length = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
    // A damaged length can point past the end. The walk then stops, and the checksums from there
    // on stay as they were.
    if (at + 12 + length > png.size()) break;
    // The CRC covers the type and the data but not the length: for the 13-byte header chunk, 17
    // bytes starting at its type.
    const uLong crc = crc32(0, png.data() + at + 4, uInt(4 + length));
    for (int i = 0; i < 4; ++i) png[at + 8 + length + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    at += 12 + length;
  }
}

PngLimits Small() {
  PngLimits limits;
  limits.maxPixels = 4'000'000;
  limits.maxMemory = 64 << 20;
  return limits;
}

}  // namespace

// True is expected for damaged files as well as good ones, so it does not mean that a picture was
// decoded.
TEST(PictureFuzzEntry, DamagedAndHostileFiles) {
  for (const Seed& seed : Seeds()) {
    SCOPED_TRACE(seed.name);
    const std::vector<uint8_t>& good = seed.bytes;
    EXPECT_TRUE(FuzzOnePicture(good.data(), good.size(), Small()));
    // At most 61 cuts, the empty file first: 6100 bytes give a step of 101 and a last cut at 6060.
    for (size_t n = 0; n < good.size(); n += 1 + good.size() / 61) {
      SCOPED_TRACE("cut at " + std::to_string(n));
      ASSERT_TRUE(FuzzOnePicture(good.data(), n, Small()));
    }
    const bool png = good[0] == 0x89;
    uint32_t state = 2021;
    // The low bits of such a generator repeat after short periods, hence the shift. The fixed
    // start makes a failing round repeatable.
    auto next = [&state] { return state = state * 1664525u + 1013904223u, state >> 8; };
    for (int round = 0; round < 80; ++round) {
      std::vector<uint8_t> bytes = good;
      const int changes = 1 + int(next() % 6);
      for (int c = 0; c < changes; ++c) bytes[next() % bytes.size()] = uint8_t(next());
      // Odd rounds keep their stale checksums, so both the mismatch and the damaged content get
      // exercised.
      if (png && round % 2 == 0) FixCrcs(bytes);
      SCOPED_TRACE("changed bytes, round " + std::to_string(round));
      ASSERT_TRUE(FuzzOnePicture(bytes.data(), bytes.size(), Small()));
    }
    if (!png) continue;
    // The header's sizes, depth, colour type and interlace, checksum set right.
    for (size_t field = 16; field < 29; ++field)
      for (uint8_t value : {uint8_t(0x00), uint8_t(0x01), uint8_t(0x03), uint8_t(0x07), uint8_t(0x10), uint8_t(0x80),
                            uint8_t(0xFF)}) {
        std::vector<uint8_t> bytes = good;
        // Bytes 16 to 28 are the header chunk's 13 data bytes, its length and type untouched.
        // Writing 0x80 at 16 turns the width 23 into 2147483671.
        bytes[field] = value;
        FixCrcs(bytes);
        SCOPED_TRACE("header byte " + std::to_string(field) + " = " + std::to_string(value));
        ASSERT_TRUE(FuzzOnePicture(bytes.data(), bytes.size(), Small()));
      }
  }
}

TEST(PictureFuzzEntry, DamagedProfiles) {
  for (TestProfile which : {TestProfile::AdobeRgb, TestProfile::Grey, TestProfile::PerceptualTable}) {
    const std::vector<uint8_t> good = MakeProfile(which, "profil");
    SCOPED_TRACE(good.size());
    EXPECT_TRUE(FuzzOneProfile(good.data(), good.size()));
    for (size_t n = 0; n < good.size(); n += 1 + good.size() / 23) ASSERT_TRUE(FuzzOneProfile(good.data(), n));
    uint32_t state = 7;
    auto next = [&state] { return state = state * 1664525u + 1013904223u, state >> 8; };
    for (int round = 0; round < 60; ++round) {
      std::vector<uint8_t> bytes = good;
      // Mostly in the header and the tag table, where the offsets are.
      const size_t span = round % 2 ? std::min<size_t>(bytes.size(), 132 + 12 * 12) : bytes.size();
      const int changes = 1 + int(next() % 4);
      // Odd rounds stay within the first 276 bytes: the 128-byte header, the 4-byte tag count and
      // twelve 12-byte tag entries. Even rounds reach the whole profile.
      for (int c = 0; c < changes; ++c) bytes[next() % span] = uint8_t(next());
      SCOPED_TRACE("round " + std::to_string(round));
      ASSERT_TRUE(FuzzOneProfile(bytes.data(), bytes.size()));
    }
  }
}
