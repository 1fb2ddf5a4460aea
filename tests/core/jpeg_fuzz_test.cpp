// The fuzzing entry over damaged and hostile files made from good ones: every
// cut, scattered byte changes, rewritten header fields, and the files of
// other encoders. Each must open within the decoder's promises or be refused
// with a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "jpeg_fuzz.h"
#include "jpeg_maker.h"
#include "scratch_fs.h"

namespace {

struct Seed {
  std::string name;
  std::vector<uint8_t> bytes;
};

std::vector<Seed> Seeds() {
  const std::vector<uint32_t> picture = TestPicture(70, 45);
  auto make = [&](const char* name, auto set) {
    JpegRecipe r;
    set(r);
    return Seed{name, MakeJpeg(picture, 70, 45, r)};
  };
  std::vector<Seed> seeds = {
      make("baseline", [](JpegRecipe&) {}),
      make("progressive", [](JpegRecipe& r) { r.progressive = true; }),
      make("arithmetic", [](JpegRecipe& r) { r.arithmetic = true; }),
      make("arithmetic progressive", [](JpegRecipe& r) { r.arithmetic = r.progressive = true; }),
      make("restarts", [](JpegRecipe& r) { r.restartRows = 1; }),
      make("greyscale", [](JpegRecipe& r) { r.colour = JpegColour::Grey; }),
      make("YCCK", [](JpegRecipe& r) { r.colour = JpegColour::Ycck; }),
      make("100 scans", [](JpegRecipe& r) { r.scans = 100; }),
  };
  // Turned photos: the fit, the views and the corner all follow the upright size.
  for (const uint16_t o : {uint16_t(3), uint16_t(5), uint16_t(6), uint16_t(8)}) {
    JpegRecipe r;
    r.progressive = o == 8;
    seeds.push_back({"orientation " + std::to_string(o), WithExifOrientation(MakeJpeg(picture, 70, 45, r), o)});
  }
  seeds.push_back({"narrow, orientation 6", WithExifOrientation(MakeJpeg(TestPicture(2, 300), 2, 300), 6)});
  for (const char* file : {"testorig.jpg", "testimgari.jpg", "monkey12.jpg"}) {
    Seed seed{file, {}};
    std::string problem;
    if (!ReadFixture(QUORVEL_TESTDATA "/" + std::string(file), seed.bytes, problem)) ADD_FAILURE() << problem;
    seeds.push_back(std::move(seed));
  }
  return seeds;
}

TEST(JpegFuzzEntry, DamagedAndHostileFiles) {
  for (const Seed& seed : Seeds()) {
    SCOPED_TRACE(seed.name);
    const std::vector<uint8_t>& good = seed.bytes;
    ASSERT_FALSE(good.empty());
    EXPECT_TRUE(FuzzOneJpeg(good.data(), good.size()));
    for (size_t n = 0; n < good.size(); n += 1 + good.size() / 97) {
      SCOPED_TRACE("cut at " + std::to_string(n));
      ASSERT_TRUE(FuzzOneJpeg(good.data(), n));
    }
    uint32_t state = 12345;
    auto next = [&state] { return state = state * 1664525u + 1013904223u, state >> 8; };
    for (int round = 0; round < 100; ++round) {
      std::vector<uint8_t> bytes = good;
      const int changes = 1 + int(next() % 8);
      for (int c = 0; c < changes; ++c) bytes[next() % bytes.size()] = uint8_t(next());
      SCOPED_TRACE("changed bytes, round " + std::to_string(round));
      ASSERT_TRUE(FuzzOneJpeg(bytes.data(), bytes.size()));
    }
    // The frame header's sizes, sample precision, components and sampling.
    for (size_t i = 2; i + 12 < good.size(); ++i) {
      if (good[i] != 0xFF || (good[i + 1] & 0xF0) != 0xC0 || good[i + 1] == 0xC4 || good[i + 1] == 0xCC) continue;
      for (size_t field = i + 4; field < i + 13; ++field)
        for (uint8_t value : {uint8_t(0x00), uint8_t(0x01), uint8_t(0x07), uint8_t(0x11), uint8_t(0x44), uint8_t(0x80), uint8_t(0xFF)}) {
          std::vector<uint8_t> bytes = good;
          bytes[field] = value;
          SCOPED_TRACE("header byte " + std::to_string(field - i) + " = " + std::to_string(value));
          ASSERT_TRUE(FuzzOneJpeg(bytes.data(), bytes.size()));
        }
      break;
    }
  }
}

// Small files that declare huge pictures or many scans, and changes to the
// fields that declare them: each is refused from its header or opens within
// the limits. Not put through the scattered changes above: a change that
// leaves a huge picture acceptable costs a full-size decode each time.
TEST(JpegFuzzEntry, HugeDeclarations) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } hostile[] = {
      {"progressive arithmetic 16000 x 11000", DeclaringSize(16000, 11000, 0, true)},
      {"12000 x 12000, 101 scans", DeclaringSize(12000, 12000, 101)},
      {"2000 x 2000, 101 scans", DeclaringSize(2000, 2000, 101)},
      {"3000 x 2000, 100 scans", DeclaringSize(3000, 2000, 100)},
      {"baseline 65500 x 4580", DeclaringSize(65500, 4580, 1)},
      {"baseline 65500 x 65500", DeclaringSize(65500, 65500, 1)},
      {"grey progressive 12600 x 12600", DeclaringSize(12600, 12600, 0, false, JpegColour::Grey)},
  };
  for (const auto& h : hostile) {
    SCOPED_TRACE(h.name);
    EXPECT_TRUE(FuzzOneJpeg(h.bytes.data(), h.bytes.size()));
    // Cuts in the headers, where the declarations are.
    for (size_t n = 0; n < std::min<size_t>(h.bytes.size(), 700); n += 37) {
      SCOPED_TRACE("cut at " + std::to_string(n));
      ASSERT_TRUE(FuzzOneJpeg(h.bytes.data(), n));
    }
  }
}

}  // namespace
