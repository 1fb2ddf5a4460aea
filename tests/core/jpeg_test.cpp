// JPEG decoding of every flavour, the refusals and their messages, damaged
// files, the scaled open for the picture area, its rendering rule, the
// resampler and the encoder of saved pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/start_picture.h"
#include "app/start_picture_job.h"
#include "image/jpeg_codec.h"
#include "image/picture_load.h"
#include "image/pixel.h"
#include "image/resample.h"
#include "jpeg_maker.h"
#include "scratch_fs.h"

namespace {

// A picture from tests/data; a missing or empty one fails the test with its path and the reason.
std::vector<uint8_t> TestFile(const std::string& name) {
  std::vector<uint8_t> bytes;
  std::string problem;
  // The failure is recorded but does not stop the caller, which goes on with whatever bytes were
  // read.
  if (!ReadFixture(QUORVEL_TESTDATA "/" + name, bytes, problem)) ADD_FAILURE() << problem;
  return bytes;
}

// Byte 0 is red, 1 green, 2 blue and 3 the top byte.
int Byte(uint32_t word, int i) { return int(word >> (8 * i)) & 255; }

// The mean of |a - b| over R, G and B.
double MeanError(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  // A size mismatch fails the test without leaving the function, so the loop below runs over the
  // shorter of the two.
  EXPECT_EQ(a.size(), b.size());
  double sum = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    for (int c = 0; c < 3; ++c) sum += std::abs(Byte(a[i], c) - Byte(b[i], c));
  // Two empty pictures give 0 rather than a division by zero, so an error below the limit says
  // nothing unless the size is checked as well.
  return a.empty() ? 0 : sum / (3.0 * double(a.size()));
}

// A refused file fails the test here, yet the image is still returned. Tests that index its pixels
// by a fixed size therefore assert the width and height first.
DecodedImage Decode(const std::vector<uint8_t>& bytes, const JpegRequest& request = {}) {
  DecodedImage image;
  std::string error;
  EXPECT_TRUE(DecodeJpeg(bytes.data(), bytes.size(), request, image, error)) << error;
  return image;
}

// Copies the top-left w x h pixels into a tightly packed list, stepping rows by the image's own
// width. The image must be at least w x h.
std::vector<uint32_t> Corner(const DecodedImage& image, int w, int h) {
  std::vector<uint32_t> words;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) words.push_back(image.pixels[size_t(y) * image.width + x]);
  return words;
}

// The offset of the frame header (SOF0, SOF1, SOF2, SOF9 or SOF10).
size_t FrameMarker(const std::vector<uint8_t>& bytes) {
  // Starts after the two bytes of the start-of-image marker. The bound keeps nine bytes available
  // from the marker on, which WithDeclaredSize needs to write the size.
  for (size_t i = 2; i + 9 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC1 || bytes[i + 1] == 0xC2 ||
                             bytes[i + 1] == 0xC9 || bytes[i + 1] == 0xCA))
      return i;
  ADD_FAILURE() << "no frame header";
  return 0;
}

// Changes what the header declares and leaves the scan data as it was. It works on its own copy,
// so one good file can serve several cases.
std::vector<uint8_t> WithDeclaredSize(std::vector<uint8_t> bytes, int w, int h) {
  const size_t sof = FrameMarker(bytes);
  // After the marker come two length bytes and one precision byte, then height and width, high
  // byte first: 65500 is written as 0xFF 0xDC.
  bytes[sof + 5] = uint8_t(h >> 8);
  bytes[sof + 6] = uint8_t(h);
  bytes[sof + 7] = uint8_t(w >> 8);
  bytes[sof + 8] = uint8_t(w);
  return bytes;
}

// The inks of a CMYK test picture, with some black everywhere.
std::vector<uint32_t> InkPicture(int w, int h) {
  std::vector<uint32_t> inks = TestPicture(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The three low bytes keep the test picture and the top byte becomes black, rising from left
      // to right: with w = 160 it goes from 20 at x = 0 to 20 + 79 = 99 at x = 159.
      uint32_t& p = inks[size_t(y) * w + x];
      p = (p & 0x00FFFFFFu) | uint32_t(20 + 80 * x / w) << 24;
    }
  return inks;
}

struct Flavour {
  const char* name;
  JpegRecipe recipe;
};

TEST(DecodeJpeg, EveryFlavourComesOutInColour) {
  // Starts from a default recipe and lets the row change it, so each row names just what sets it
  // apart from the baseline.
  auto recipe = [](auto set) {
    JpegRecipe r;
    set(r);
    return r;
  };
  const Flavour flavours[] = {
      {"baseline 4:2:0", {}},
      {"baseline 4:4:4", recipe([](JpegRecipe& r) { r.subsample = false; })},
      {"progressive", recipe([](JpegRecipe& r) { r.progressive = true; })},
      {"progressive 4:4:4", recipe([](JpegRecipe& r) { r.progressive = true, r.subsample = false; })},
      {"arithmetic", recipe([](JpegRecipe& r) { r.arithmetic = true; })},
      {"arithmetic progressive", recipe([](JpegRecipe& r) { r.arithmetic = r.progressive = true; })},
      {"restart every MCU row", recipe([](JpegRecipe& r) { r.restartRows = 1; })},
      {"progressive with restarts", recipe([](JpegRecipe& r) { r.progressive = true, r.restartRows = 2; })},
      {"RGB without colour transform", recipe([](JpegRecipe& r) { r.colour = JpegColour::Rgb; })},
      {"100 scans", recipe([](JpegRecipe& r) { r.scans = 100; })},
  };
  // 301 = 18 x 16 + 13 and 203 = 12 x 16 + 11, and neither is a multiple of 8, so the last blocks
  // are partial with and without subsampling.
  const int w = 301, h = 203;  // partial MCUs on both edges
  const std::vector<uint32_t> source = TestPicture(w, h);
  for (const Flavour& f : flavours) {
    SCOPED_TRACE(f.name);
    const DecodedImage image = Decode(MakeJpeg(source, w, h, f.recipe));
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    // JPEG loses detail, so the colours are held to a mean difference. Swapped channels or a
    // skipped colour transform would move it far past 3.
    EXPECT_LT(MeanError(image.pixels, source), 3.0);
    // The mean error leaves out the top byte, so its opacity is checked here.
    for (uint32_t p : image.pixels) ASSERT_EQ(p >> 24, 0xFFu);
  }
}

TEST(DecodeJpeg, GreyscaleGivesEqualChannels) {
  const int w = 120, h = 77;
  const std::vector<uint32_t> source = TestPicture(w, h);
  std::vector<uint32_t> grey;
  // The expected grey is the red byte of the source repeated in the three channels: 0x7F becomes
  // 0x7F7F7F.
  for (uint32_t p : source) grey.push_back(0xFF000000u | (p & 255) * 0x010101u);
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    JpegRecipe r;
    r.colour = JpegColour::Grey;
    r.progressive = progressive;
    const DecodedImage image = Decode(MakeJpeg(source, w, h, r));
    ASSERT_EQ(image.pixels.size(), grey.size());
    // Checked exactly, unlike the distance to the source: a grey file has one component, so loss
    // in coding cannot make the channels differ.
    for (uint32_t p : image.pixels) ASSERT_TRUE(Byte(p, 0) == Byte(p, 1) && Byte(p, 1) == Byte(p, 2));
    EXPECT_LT(MeanError(image.pixels, grey), 2.0);
  }
}

TEST(DecodeJpeg, CmykAndYcckAreConvertedToRgb) {
  const int w = 160, h = 90;
  const std::vector<uint32_t> inks = InkPicture(w, h);
  // One expected picture serves the three cases: the same inks must give the same colours with or
  // without the Adobe marker, and whether or not they went through YCCK.
  std::vector<uint32_t> expected;
  for (uint32_t ink : inks) expected.push_back(InkToRgb(ink));
  struct Case {
    const char* name;
    JpegColour colour;
    bool adobe;
  };
  for (const Case& c : {Case{"Adobe CMYK", JpegColour::Cmyk, true}, Case{"Adobe YCCK", JpegColour::Ycck, true},
                        Case{"plain CMYK", JpegColour::Cmyk, false}}) {
    SCOPED_TRACE(c.name);
    JpegRecipe r;
    r.colour = c.colour;
    r.adobeMarker = c.adobe;
    const DecodedImage image = Decode(MakeJpeg(inks, w, h, r));
    ASSERT_EQ(image.width, w);
    EXPECT_LT(MeanError(image.pixels, expected), 3.0);
  }
}

TEST(DecodeJpeg, FilesFromOtherEncoders) {
  const std::vector<uint8_t> orig = TestFile("testorig.jpg");
  // The other two files hold the same picture in other codings, so they are compared with this
  // decode and not with stored pixels. Its size is checked first because the rest leans on it.
  const DecodedImage reference = Decode(orig);
  EXPECT_EQ(reference.width, 227);
  EXPECT_EQ(reference.height, 149);
  for (const char* name : {"testimgari.jpg", "testimgint.jpg"}) {
    SCOPED_TRACE(name);
    const DecodedImage image = Decode(TestFile(name));
    ASSERT_EQ(image.width, 227);
    ASSERT_EQ(image.height, 149);
    EXPECT_LT(MeanError(image.pixels, reference.pixels), 2.0);
  }
}

// The built-in picture as linked into the program: a build that left its
// bytes out, or cut them, fails here before any window test starts it.
TEST(StartPicture, TheLinkedBytesDecodeToTheWholePicture) {
  ASSERT_GT(StartPictureJpegSize(), 10000u);
  DecodedImage image;
  std::string error;
  ASSERT_TRUE(DecodeJpeg(StartPictureJpeg(), StartPictureJpegSize(), image, error)) << error;
  EXPECT_EQ(image.width, 600);
  EXPECT_EQ(image.height, 600);
  // Sorted because std::unique removes just neighbouring repeats.
  std::vector<uint32_t> colours(image.pixels.begin(), image.pixels.end());
  std::sort(colours.begin(), colours.end());
  // A decode that ran out of data fills the rest with one grey and would still have the right
  // size. Counting distinct colours among the 360,000 pixels tells a real picture from such a
  // fill.
  EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 50000);
}

// The start picture decoded and rendered on its own thread is, byte for
// byte, the one decoded and rendered in place; begun at one size and taken
// at another, its render is left to the taker; each begun one is taken once.
TEST(StartPicture, TheThreadsPictureIsTheOneMadeInPlace) {
  DecodedImage plain;
  std::string error;
  ASSERT_TRUE(DecodeJpeg(StartPictureJpeg(), StartPictureJpegSize(), plain, error)) << error;
  struct Case {
    const char* what;
    // When false, TakeStartPicture is called with nothing begun and has to produce the picture by
    // itself.
    bool begin;
    // The size the render was begun for, then the size it is taken at.
    int32_t begunW, begunH, w, h;
    // Whether the result must carry the shown pixels. It is false where the two sizes differ, and
    // the decoded picture is still expected in full.
    bool rendered;
  };
  const Case cases[] = {
      {"begun at the start size", true, 650, 650, 650, 650, true},
      {"begun at another size", true, 650, 488, 650, 650, false},
      {"not begun", false, 0, 0, 650, 650, true},
      {"not begun, other size", false, 0, 0, 488, 650, true},
      {"begun at 1 x 1", true, 1, 1, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each begun picture is taken within the same round, so a case leaves nothing behind for the
    // next.
    if (c.begin) BeginStartPicture(c.begunW, c.begunH);
    const StartPictureRender r = TakeStartPicture(c.w, c.h);
    ASSERT_TRUE(r.decoded) << r.error;
    EXPECT_EQ(r.picture.width, plain.width);
    EXPECT_EQ(r.picture.height, plain.height);
    EXPECT_EQ(r.picture.pixels, plain.pixels);
    if (!c.rendered) {
      // A render made for 650 x 488 cannot serve a 650 x 650 area, so it must come back empty
      // rather than at the wrong size.
      EXPECT_TRUE(r.shown.pixels.empty());
      continue;
    }
    std::vector<uint32_t> shown(size_t(c.w) * size_t(c.h));
    // The plain picture stands for both views, and the stretched one is drawn, so the expected
    // pixels come from the same rendering rule applied on this thread.
    RenderPicture(View(plain), View(plain), true, shown.data(), c.w, c.w, c.h);
    EXPECT_EQ(r.shown.width, c.w);
    EXPECT_EQ(r.shown.height, c.h);
    EXPECT_EQ(r.shown.pixels, shown);
  }
}

struct Refusal {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* message;
  // Has a default, so rows that are refused under the normal limits can leave it out.
  JpegLimits limits = {};
};

std::vector<Refusal> Refusals() {
  const std::vector<uint32_t> small = TestPicture(64, 64);
  const std::vector<uint8_t> baseline = MakeJpeg(small, 64, 64);
  JpegRecipe manyScans;
  manyScans.scans = 101;
  JpegRecipe progressive;
  progressive.progressive = true;
  JpegLimits tight;
  // One below the 4096 pixels of the small picture, so the file misses the limit by a single
  // pixel. In the message 4095 pixels show as 0 megapixels.
  tight.maxPixels = 64 * 64 - 1;
  JpegLimits littleMemory;
  // Small enough that even a 64 x 64 picture in several scans passes it. The need is shown rounded
  // up, as 1 Mo, and the limit rounded down, as 0 Mo.
  littleMemory.maxMemory = 8 * 1024;
  const std::string text = "not a picture, only text\n";
  // Each message is compared in full. For a file of another kind it quotes the first two bytes:
  // 'P' follows 0x89 in the PNG, hence 0x50, and the text begins with 'n' and 'o', 0x6e and 0x6f.
  return {
      {"empty file", {}, "Fichier d'entrée vide (Empty input file)"},
      {"PNG named .jpg", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'},
       "Ce n'est pas un fichier JPEG : il commence par 0x89 0x50 (Not a JPEG file: starts with 0x89 0x50)"},
      {"text named .jpg", std::vector<uint8_t>(text.begin(), text.end()),
       "Ce n'est pas un fichier JPEG : il commence par 0x6e 0x6f (Not a JPEG file: starts with 0x6e 0x6f)"},
      {"65500 x 65500 declared", WithDeclaredSize(baseline, 65500, 65500),
       "Image trop grande : 65500 x 65500 pixels (la limite est de 300 mégapixels)"},
      {"one pixel over the limit", baseline, "Image trop grande : 64 x 64 pixels (la limite est de 0 mégapixels)", tight},
      {"101 scans", MakeJpeg(small, 64, 64, manyScans), "Trop de passes dans le fichier JPEG (plus de 100)"},
      {"progressive over the memory limit", MakeJpeg(small, 64, 64, progressive),
       "Image trop grande : 64 x 64 pixels, dont le décodage demande 1 Mo (la limite est de 0 Mo)", littleMemory},
      {"header cut short", std::vector<uint8_t>(baseline.begin(), baseline.begin() + 30),
       "Le flux JPEG ne contient aucune image (JPEG datastream contains no image)"},
      {"12-bit samples", TestFile("monkey12.jpg"), "Précision des données JPEG non prise en charge : 12 bits (Unsupported JPEG data precision 12)"},
  };
}

TEST(DecodeJpeg, RefusalsLeaveThePictureAndSayWhy) {
  for (const Refusal& r : Refusals()) {
    SCOPED_TRACE(r.name);
    DecodedImage image;
    // Marks the output with values no decode would give, so that a refusal which touched it, even
    // partly, is seen below.
    image.width = 7;
    image.pixels.assign(3, 42);
    std::string error;
    EXPECT_FALSE(DecodeJpeg(r.bytes.data(), r.bytes.size(), {}, image, error, r.limits));
    EXPECT_EQ(error, r.message);
    EXPECT_EQ(image.width, 7);
    EXPECT_EQ(image.pixels, std::vector<uint32_t>(3, 42));
    // Opening goes through another entry point and must refuse with the same words, leaving its
    // own output alone.
    OpenedPicture opened;
    opened.width = 9;
    std::string openError;
    EXPECT_FALSE(OpenJpegPicture(r.bytes.data(), r.bytes.size(), opened, openError, r.limits));
    EXPECT_EQ(openError, r.message);
    EXPECT_EQ(opened.width, 9);
  }
}

TEST(DecodeJpeg, LimitsAreInclusive) {
  const std::vector<uint8_t> baseline = MakeJpeg(TestPicture(64, 64), 64, 64);
  JpegLimits exact;
  // Exactly the size of the file, where the refusal row above uses one pixel less.
  exact.maxPixels = 64 * 64;
  DecodedImage image;
  std::string error;
  EXPECT_TRUE(DecodeJpeg(baseline.data(), baseline.size(), {}, image, error, exact)) << error;
  // A single-scan file needs no whole-image buffer: the file, its rows and
  // its 256 KB of pixels fit in 400 KB, which the same picture in several
  // scans passes by its 192 KB of coefficients.
  JpegLimits littleMemory;
  // The 4:2:0 picture has 1024 luminance and 512 chrominance blocks. At 128 bytes each that is
  // 196,608 bytes, and with the 262,144 of pixels it comes to 448 KB.
  littleMemory.maxMemory = 400 * 1024;
  const std::vector<uint32_t> picture = TestPicture(256, 256);
  const std::vector<uint8_t> single = MakeJpeg(picture, 256, 256);
  EXPECT_TRUE(DecodeJpeg(single.data(), single.size(), {}, image, error, littleMemory)) << error;
  JpegRecipe progressive;
  progressive.progressive = true;
  const std::vector<uint8_t> scans = MakeJpeg(picture, 256, 256, progressive);
  EXPECT_FALSE(DecodeJpeg(scans.data(), scans.size(), {}, image, error, littleMemory));
  EXPECT_EQ(error, "Image trop grande : 256 x 256 pixels, dont le décodage demande 1 Mo (la limite est de 0 Mo)");
}

TEST(DecodeJpeg, DamagedScanDataStillOpens) {
  const int w = 256, h = 192;
  const std::vector<uint8_t> good = MakeJpeg(TestPicture(w, h), w, h);
  // Half the file keeps all the headers, so the size is known and just the scan runs out.
  std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
  std::vector<uint8_t> corrupt = good;
  // The values are at most 250, so the damage writes no 0xFF of its own, and they depend on the
  // position alone, so each run damages the file in the same way.
  for (size_t i = good.size() / 3; i < good.size() / 3 + 40; ++i) corrupt[i] = uint8_t(i * 37 % 251);
  std::vector<uint8_t> noEnd(good.begin(), good.end() - 2);  // no end-of-image marker

  const DecodedImage truncated = Decode(cut);
  ASSERT_EQ(truncated.width, w);
  ASSERT_EQ(truncated.height, h);
  // What the cut file never reached is the library's grey.
  for (int x = 0; x < w; ++x) {
    // The last row is the surest to be missing. Blocks without data have zero coefficients, which
    // come out at the middle level, 128, in each channel.
    const uint32_t p = truncated.pixels[size_t(h - 1) * w + x];
    ASSERT_EQ(p, 0xFF808080u) << "x = " << x;
  }
  // Only the size is held to: which pixels survive depends on where the damage falls.
  for (const auto* bytes : {&corrupt, &noEnd}) {
    const DecodedImage image = Decode(*bytes);
    EXPECT_EQ(image.width, w);
    EXPECT_EQ(image.height, h);
  }
}

TEST(DecodeJpeg, ScaledAndCutDecodes) {
  const int w = 301, h = 203;
  const std::vector<uint32_t> source = TestPicture(w, h);
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    JpegRecipe r;
    r.progressive = progressive;
    const std::vector<uint8_t> bytes = MakeJpeg(source, w, h, r);
    const DecodedImage full = Decode(bytes);
    for (int n = 1; n <= 8; ++n) {
      SCOPED_TRACE("scale " + std::to_string(n) + "/8");
      JpegRequest request;
      request.scaleEighths = n;
      const DecodedImage scaled = Decode(bytes, request);
      // Sizes round up, so a partial last pixel is kept: at 3/8, 301 x 3 / 8 = 112.9 gives 113
      // columns and 203 x 3 / 8 = 76.1 gives 77 rows.
      EXPECT_EQ(scaled.width, (w * n + 7) / 8);
      EXPECT_EQ(scaled.height, (h * n + 7) / 8);
    }
    JpegRequest corner;
    // Limits the output without scaling it. 100 and 50 are not multiples of 16, so the cut falls
    // inside an MCU.
    corner.maxColumns = 100;
    corner.maxRows = 50;
    const DecodedImage cut = Decode(bytes, corner);
    ASSERT_EQ(cut.width, 100);
    ASSERT_EQ(cut.height, 50);
    // Equal to the last bit: cutting must not change how the pixels next to the cut are computed.
    EXPECT_EQ(cut.pixels, Corner(full, 100, 50));
  }
}

TEST(OpenJpegPicture, LargePictureKeepsItsCornerAndAScaledWhole) {
  const int w = 1500, h = 1000;
  const std::vector<uint32_t> source = TestPicture(w, h);
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    JpegRecipe r;
    r.progressive = progressive;
    const std::vector<uint8_t> bytes = MakeJpeg(source, w, h, r);
    OpenedPicture opened;
    std::string error;
    ASSERT_TRUE(OpenJpegPicture(bytes.data(), bytes.size(), opened, error)) << error;
    EXPECT_EQ(opened.width, w);
    EXPECT_EQ(opened.height, h);
    EXPECT_EQ(opened.frame.width, 654);
    // The frame is 4 larger than the picture area on each side: 654 and 437 around 650 x 433.
    EXPECT_EQ(opened.frame.height, 437);  // 650 x 433
    const DecodedImage full = Decode(bytes);
    // The unstretched display shows the file's own pixels.
    ASSERT_EQ(opened.topLeft.width, MaxSide);
    // Both sides of the picture exceed MaxSide, so the corner is cut to a square.
    ASSERT_EQ(opened.topLeft.height, MaxSide);
    EXPECT_EQ(opened.topLeft.pixels, Corner(full, MaxSide, MaxSide));
    // The stretched one is the whole picture, as an area average of the full size would give it.
    ASSERT_EQ(opened.whole.width, 650);
    ASSERT_EQ(opened.whole.height, 433);
    std::vector<uint32_t> reference(650 * 433);
    // Shrinks the full decode to the same size as a yardstick. The comparison allows a mean
    // difference of 1, since the whole need not come from a full-size decode.
    ResizeWords(View(full), reference.data(), 650, 650, 433);
    EXPECT_LT(MeanError(opened.whole.pixels, reference), 1.0);
  }
}

TEST(OpenJpegPicture, AnOpenDecodesOnlyTheViewShown) {
  const int w = 1500, h = 1000;
  JpegRecipe r;
  r.progressive = true;
  const std::vector<uint8_t> bytes = MakeJpeg(TestPicture(w, h), w, h, r);
  // One result per way of opening. The one with both views gives the pixels that the two partial
  // opens are compared with.
  OpenedPicture both, stretched, unstretched;
  std::string error;
  ASSERT_TRUE(OpenJpegPicture(bytes.data(), bytes.size(), both, error)) << error;
  // The view that was not asked for must stay empty, and the one that was must equal, pixel for
  // pixel, what an open of both gives.
  ASSERT_TRUE(OpenJpegPicture(bytes.data(), bytes.size(), stretched, error, {}, PictureViews::Stretched));
  ASSERT_TRUE(OpenJpegPicture(bytes.data(), bytes.size(), unstretched, error, {}, PictureViews::Unstretched));
  EXPECT_TRUE(stretched.topLeft.pixels.empty());
  EXPECT_EQ(stretched.whole.pixels, both.whole.pixels);
  EXPECT_TRUE(unstretched.whole.pixels.empty());
  EXPECT_EQ(unstretched.topLeft.pixels, both.topLeft.pixels);
  // The other view, asked for later, is the one an open of both gives.
  DecodedImage later;
  // The already opened picture is passed along with the file's bytes. The flag picks the view:
  // false for the unstretched corner, true for the stretched whole.
  ASSERT_TRUE(DecodePictureView(bytes.data(), bytes.size(), stretched, false, later, error)) << error;
  EXPECT_EQ(later.pixels, both.topLeft.pixels);
  ASSERT_TRUE(DecodePictureView(bytes.data(), bytes.size(), unstretched, true, later, error)) << error;
  EXPECT_EQ(later.pixels, both.whole.pixels);
}

// What the header alone says a decode needs: the file, the coefficients of a
// file in several scans (128 bytes per block of each component, rounded to
// whole MCUs), the pixels; refused over 300 MB. The files are a few
// kilobytes that declare the size.
TEST(ReadJpegSize, MemoryNeedFromTheHeader) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;  // empty: accepted
  };
  // For 9800 x 9800, 9800 / 16 rounds up to 613 MCUs a side. 613 x 613 MCUs of 6 blocks at 128
  // bytes make 288,590,592 bytes, or 275 MB. At 2000 x 2000 the same sum gives about 11 MB, so
  // there the number of scans decides.
  const Case cases[] = {
      {"progressive 4:2:0 9800 x 9800 (275 Mo of coefficients)", DeclaringSize(9800, 9800, 0), ""},
      {"progressive 4:2:0 10400 x 10400 (310 Mo)", DeclaringSize(10400, 10400, 0),
       "Image trop grande : 10400 x 10400 pixels, dont le décodage demande 311 Mo (la limite est de 300 Mo)"},
      {"progressive arithmetic 16000 x 11000", DeclaringSize(16000, 11000, 0, true),
       "Image trop grande : 16000 x 11000 pixels, dont le décodage demande 506 Mo (la limite est de 300 Mo)"},
      {"grey progressive 12000 x 12000 (275 Mo)", DeclaringSize(12000, 12000, 0, false, JpegColour::Grey), ""},
      {"grey progressive 12600 x 12600 (303 Mo)", DeclaringSize(12600, 12600, 0, false, JpegColour::Grey),
       "Image trop grande : 12600 x 12600 pixels, dont le décodage demande 304 Mo (la limite est de 300 Mo)"},
      {"baseline 65500 x 4580 (single scan: rows only)", DeclaringSize(65500, 4580, 1), ""},
      {"12000 x 12000 of 101 scans", DeclaringSize(12000, 12000, 101),
       "Image trop grande : 12000 x 12000 pixels, dont le décodage demande 413 Mo (la limite est de 300 Mo)"},
      // Counted in the file before any scan is decoded.
      {"2000 x 2000 of 101 scans", DeclaringSize(2000, 2000, 101), "Trop de passes dans le fichier JPEG (plus de 100)"},
      {"2000 x 2000 of 100 scans", DeclaringSize(2000, 2000, 100), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Confirms that the file is tiny and that the need comes from the declared size, not from its
    // length.
    EXPECT_LT(c.bytes.size(), 8000u);
    int32_t w = 0, h = 0;
    std::string error;
    // An empty message in the row means the file must be accepted, and then the error text must
    // stay empty too.
    EXPECT_EQ(ReadJpegSize(c.bytes.data(), c.bytes.size(), w, h, error), *c.message == '\0');
    EXPECT_EQ(error, c.message);
  }
}

// What the header alone says a decode would take: every block of every
// component is walked, data or not, and arithmetic coding or several scans
// make that walk slow. A file of a few hundred bytes may declare 300
// megapixels: it is refused from its header, from the first bytes already,
// when the walk would pass its time at the measured rate.
TEST(ReadJpegSize, DecodeTimeFromTheHeader) {
  // Spells out each property that affects the walk, so the rows differ in plain sight and do not
  // lean on the recipe's defaults.
  auto declaring = [](int w, int h, bool arithmetic, bool progressive, bool subsample, JpegColour colour) {
    JpegRecipe r;
    r.arithmetic = arithmetic;
    r.progressive = progressive;
    r.subsample = subsample;
    r.colour = colour;
    return DeclaringSize(w, h, r);
  };
  // The limit follows the blocks per pixel. 4:2:0 stores 1.5 samples a pixel and stops at 211
  // megapixels, 4:4:4 stores 3 and stops at 105, CMYK stores 4 and stops at 79. 14400 x 14400 is
  // 207 megapixels and passes, 14600 x 14600 is 213 and does not.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;  // empty: accepted
    // Some rows raise the memory limit to 2 GB, because at that size the memory check would
    // otherwise refuse the file before its decode time is looked at.
    JpegLimits limits = {};
  } cases[] = {
      {"arithmetic 4:2:0 14400 x 14400", declaring(14400, 14400, true, false, true, JpegColour::YCbCr), ""},
      {"arithmetic 4:2:0 14600 x 14600", declaring(14600, 14600, true, false, true, JpegColour::YCbCr),
       "Image trop grande : 14600 x 14600 pixels en codage arithmétique, dont le décodage prendrait plus de 2 "
       "secondes (au plus 211 mégapixels pour ce codage)"},
      {"arithmetic 4:2:0 17320 x 17320", declaring(17320, 17320, true, false, true, JpegColour::YCbCr),
       "Image trop grande : 17320 x 17320 pixels en codage arithmétique, dont le décodage prendrait plus de 2 "
       "secondes (au plus 211 mégapixels pour ce codage)"},
      {"arithmetic 4:4:4 10000 x 10000", declaring(10000, 10000, true, false, false, JpegColour::YCbCr), ""},
      {"arithmetic 4:4:4 12000 x 12000", declaring(12000, 12000, true, false, false, JpegColour::YCbCr),
       "Image trop grande : 12000 x 12000 pixels en codage arithmétique, dont le décodage prendrait plus de 2 "
       "secondes (au plus 105 mégapixels pour ce codage)"},
      {"arithmetic grey 17320 x 17320", declaring(17320, 17320, true, false, false, JpegColour::Grey), ""},
      {"arithmetic CMYK 9000 x 9000", declaring(9000, 9000, true, false, false, JpegColour::Cmyk),
       "Image trop grande : 9000 x 9000 pixels en codage arithmétique, dont le décodage prendrait plus de 2 "
       "secondes (au plus 79 mégapixels pour ce codage)"},
      {"progressive arithmetic grey 12000 x 12000", declaring(12000, 12000, true, true, false, JpegColour::Grey), ""},
      // Several scans keep every coefficient: the memory limit comes first,
      // and what it lets through is walked in time.
      {"progressive arithmetic 4:4:4 6900 x 6900", declaring(6900, 6900, true, true, false, JpegColour::YCbCr), ""},
      {"progressive CMYK 5900 x 5900", declaring(5900, 5900, false, true, false, JpegColour::Cmyk), ""},
      {"progressive arithmetic 4:4:4 9000 x 9000, memory unbounded",
       declaring(9000, 9000, true, true, false, JpegColour::YCbCr),
       "Image trop grande : 9000 x 9000 pixels en codage arithmétique progressif, dont le décodage prendrait plus "
       "de 2 secondes (au plus 70 mégapixels pour ce codage)",
       JpegLimits{.maxMemory = int64_t(2) << 30}},
      {"progressive 4:4:4 12000 x 12000, memory unbounded",
       declaring(12000, 12000, false, true, false, JpegColour::YCbCr),
       "Image trop grande : 12000 x 12000 pixels en codage progressif, dont le décodage prendrait plus "
       "de 2 secondes (au plus 118 mégapixels pour ce codage)",
       JpegLimits{.maxMemory = int64_t(2) << 30}},
      // Huffman coding in one scan walks its blocks quickly: only the limits of size and memory apply.
      {"baseline 4:4:4 17320 x 17320", declaring(17320, 17320, false, false, false, JpegColour::YCbCr), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LT(c.bytes.size(), 8000u);
    int32_t w = 0, h = 0;
    std::string error;
    EXPECT_EQ(ReadJpegSize(c.bytes.data(), c.bytes.size(), w, h, error, c.limits), *c.message == '\0');
    EXPECT_EQ(error, c.message);
    // The first bytes of a longer file say the same.
    error.clear();
    // Gives at most the first 1000 bytes and claims a file of 1 MB, so the answer has to come from
    // the header. The verdict and the message must match those for the complete bytes.
    EXPECT_EQ(CheckJpegStart(c.bytes.data(), std::min<size_t>(c.bytes.size(), 1000), 1 << 20, error, c.limits),
              *c.message == '\0');
    EXPECT_EQ(error, c.message);
  }
}

// The first bytes of a file, before the rest is read: what they already show
// is refused with the message the whole file would get.
TEST(CheckJpegStart, RefusesFromTheFirstBytes) {
  const std::vector<uint8_t> baseline = MakeJpeg(TestPicture(64, 64), 64, 64);
  JpegRecipe arithmetic;
  arithmetic.arithmetic = true;
  const std::vector<uint8_t> arith = MakeJpeg(TestPicture(64, 64), 64, 64, arithmetic);
  JpegRecipe progressive;
  progressive.progressive = true;
  const std::vector<uint8_t> prog = MakeJpeg(TestPicture(64, 64), 64, 64, progressive);
  const std::vector<uint8_t> zeros(65536);
  // Forty bytes end before the frame header. In a whole file that would be an error, but here more
  // bytes are to come, so nothing can be refused yet.
  const std::vector<uint8_t> headerCut(baseline.begin(), baseline.begin() + 40);
  constexpr uint64_t MB = 1 << 20;
  struct Case {
    const char* name;
    // Refers to the vectors declared in this test, which must outlive the table.
    const std::vector<uint8_t>& start;
    // The size is stated separately from the bytes, so a file of 400 MB can be tested with the
    // start of a small one.
    uint64_t fileSize;
    const char* message;  // empty: nothing wrong yet
  };
  const std::vector<uint8_t> huge = DeclaringSize(16000, 11000, 0, true);
  // The limits are tried on both sides: 10 MB of arithmetic coding passes and 11 does not, 64 MB
  // of progressive passes and 65 does not. The file counts in the memory need, so 1 MB more of it
  // turns the 506 Mo that ReadJpegSize reports for the huge picture into 507.
  const Case cases[] = {
      {"200 MB of zeros", zeros, 200 * MB, "Ce n'est pas un fichier JPEG : il commence par 0x00 0x00 (Not a JPEG file: starts with 0x00 0x00)"},
      {"a huge progressive picture declared", huge, huge.size() + MB,
       "Image trop grande : 16000 x 11000 pixels, dont le décodage demande 507 Mo (la limite est de 300 Mo)"},
      {"a baseline file of 400 MB", baseline, 400 * MB,
       "Image trop grande : 64 x 64 pixels, dont le décodage demande 401 Mo (la limite est de 300 Mo)"},
      {"arithmetic coding over 10 MB", arith, 11 * MB,
       "Image trop grande : 64 x 64 pixels en 11 Mo de codage arithmétique (la limite est de 10 Mo)"},
      {"arithmetic coding of 10 MB", arith, 10 * MB, ""},
      {"progressive over 64 MB", prog, 65 * MB,
       "Image trop grande : 64 x 64 pixels en 65 Mo de codage progressif (la limite est de 64 Mo)"},
      {"progressive of 64 MB", prog, 64 * MB, ""},
      {"a header longer than the start", headerCut, MB, ""},
      {"a good start", baseline, 5 * MB, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(CheckJpegStart(c.start.data(), c.start.size(), c.fileSize, error), *c.message == '\0');
    EXPECT_EQ(error, c.message);
  }
}

TEST(OpenJpegPicture, SmallAndDegeneratePictures) {
  struct Case {
    int w, h;
    // The size of the stretched picture, then that of the unstretched corner.
    int areaW, areaH;
    int cornerW, cornerH;
  };
  // 654 x 400 is just over the area's width, so its corner loses four columns. 300 x 600 is given
  // 323 columns, not the 325 of exact proportion. 2000 x 1 is so flat that the stretched height is
  // 0.
  for (const Case& c : {Case{400, 300, 650, 488, 400, 300}, Case{654, 400, 650, 398, 650, 400},
                        Case{300, 600, 323, 650, 300, 600}, Case{2000, 1, 650, 0, 650, 1},
                        Case{1, 1, 650, 650, 1, 1}}) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const std::vector<uint8_t> bytes = MakeJpeg(TestPicture(c.w, c.h), c.w, c.h);
    OpenedPicture opened;
    std::string error;
    ASSERT_TRUE(OpenJpegPicture(bytes.data(), bytes.size(), opened, error)) << error;
    EXPECT_EQ(AreaSide(opened.frame.width), c.areaW);
    EXPECT_EQ(AreaSide(opened.frame.height), c.areaH);
    EXPECT_EQ(opened.whole.width, c.areaW);
    EXPECT_EQ(opened.whole.height, c.areaH);
    // For 2000 x 1 this asks for no pixels at all: the open succeeds with an empty stretched view,
    // while the corner still has its single row.
    EXPECT_EQ(opened.whole.pixels.size(), size_t(c.areaW) * c.areaH);
    const DecodedImage full = Decode(bytes);
    ASSERT_EQ(opened.topLeft.width, c.cornerW);
    ASSERT_EQ(opened.topLeft.height, c.cornerH);
    // Each corner is compared with a full decode, including the 654-pixel-wide file that has to be
    // cut.
    EXPECT_EQ(opened.topLeft.pixels, Corner(full, c.cornerW, c.cornerH));
  }
}

TEST(RenderPicture, StretchOffShowsTheCornerOnGrey) {
  const DecodedImage corner{400, 300, TestPicture(400, 300)};
  const DecodedImage whole{650, 488, TestPicture(650, 488, 7)};
  // Starts at 0, which is neither opaque picture nor grey, so a pixel left unpainted is noticed.
  std::vector<uint32_t> shown(650 * 488, 0);
  RenderPicture(View(whole), View(corner), false, shown.data(), 650, 650, 488);
  for (int y = 0; y < 488; ++y)
    for (int x = 0; x < 650; ++x) {
      // The corner keeps its size and sits at the top left, and the rest of the area is grey.
      const uint32_t expected = x < 400 && y < 300 ? corner.pixels[size_t(y) * 400 + x] : PanelGreyWord;
      ASSERT_EQ(shown[size_t(y) * 650 + x], expected) << x << ", " << y;
    }
  RenderPicture(View(whole), View(corner), true, shown.data(), 650, 650, 488);
  // The whole view already has the area's size, so the stretched display must copy it unchanged.
  EXPECT_EQ(shown, whole.pixels);
  // A corner larger than the area is cut at the area.
  const DecodedImage big{650, 650, TestPicture(650, 650, 3)};
  // The area is narrower than the 650-word rows of the corner, so rows must be read at one stride
  // and written at another.
  std::vector<uint32_t> cut(323 * 650, 0);
  RenderPicture(View(whole), View(big), false, cut.data(), 323, 323, 650);
  EXPECT_EQ(cut, Corner(big, 323, 650));
}

// A single colour must survive each resize exactly, which holds only if the weights of each output
// pixel add up to one. The sizes enlarge, shrink, and do both at once, as 3 x 1000 to 650 x 2
// does.
TEST(ResizeWords, FlatStaysFlatAndShrinkingAverages) {
  const uint32_t colours[] = {0xFF000000u, 0xFFFFFFFFu, 0xFF10E07Fu};
  struct Size {
    int fromW, fromH, toW, toH;
  };
  for (uint32_t colour : colours)
    for (const Size& s : {Size{600, 600, 650, 650}, Size{1188, 792, 650, 433}, Size{3, 1000, 650, 2},
                          Size{1, 1, 650, 488}, Size{977, 13, 5, 650}}) {
      SCOPED_TRACE(std::to_string(s.fromW) + " x " + std::to_string(s.fromH) + " to " + std::to_string(s.toW) +
                   " x " + std::to_string(s.toH));
      // The top byte is cleared in the source while the expected colour has it set, so the
      // resampler must make its output opaque by itself.
      const std::vector<uint32_t> from(size_t(s.fromW) * s.fromH, colour & 0x00FFFFFFu);
      std::vector<uint32_t> to(size_t(s.toW) * s.toH, 0);
      ResizeWords({from.data(), s.fromW, s.fromW, s.fromH}, to.data(), s.toW, s.toW, s.toH);
      for (uint32_t p : to) ASSERT_EQ(p, colour);
    }
  // Halving averages each 2 x 2 block, halves rounding up.
  const std::vector<uint32_t> from = TestPicture(8, 6, 11);
  std::vector<uint32_t> half(4 * 3);
  ResizeWords({from.data(), 8, 8, 6}, half.data(), 4, 4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) sum += Byte(from[size_t(2 * y + dy) * 8 + 2 * x + dx], c);
        // Adding 2 before dividing by 4 rounds halves up: a sum of 10 is 2.5 and gives 3, a sum of
        // 9 is 2.25 and gives 2.
        ASSERT_EQ(Byte(half[size_t(y) * 4 + x], c), (sum + 2) / 4) << x << ", " << y << " channel " << c;
      }
}

// The segments of a JPEG file up to its first scan: marker and payload.
std::vector<std::pair<int, std::vector<uint8_t>>> Segments(const std::vector<uint8_t>& bytes) {
  std::vector<std::pair<int, std::vector<uint8_t>>> segments;
  // Skips the start-of-image marker, which has no length.
  size_t i = 2;
  while (i + 4 <= bytes.size() && bytes[i] == 0xFF) {
    const int marker = bytes[i + 1];
    // High byte first, and it counts its own two bytes. A length of 67 therefore leaves 65 bytes
    // of payload, and the next marker is 2 + 67 bytes on.
    const size_t length = size_t(bytes[i + 2]) << 8 | bytes[i + 3];
    segments.push_back({marker, std::vector<uint8_t>(bytes.begin() + i + 4, bytes.begin() + i + 2 + length)});
    // Coded data without lengths follows the start of scan, so the walk from segment to segment
    // cannot go past it.
    if (marker == 0xDA) break;
    i += 2 + length;
  }
  return segments;
}

TEST(EncodeJpeg, BaselineColourQuality75) {
  // The grey round has equal channels in each pixel, and its file must still be written with three
  // components.
  for (bool grey : {false, true}) {
    SCOPED_TRACE(grey ? "grey picture" : "colour picture");
    std::vector<uint32_t> words = TestPicture(650, 650);
    if (grey)
      for (uint32_t& p : words) p = (p & 255) * 0x010101u;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(EncodeJpeg(words.data(), 650, 650, 650, bytes, error)) << error;
    bool sawFrame = false, sawTable = false;
    for (const auto& [marker, payload] : Segments(bytes)) {
      // 0xC2 is the frame header of a progressive file, and 0xC0, looked for next, that of a
      // baseline one.
      EXPECT_NE(marker, 0xC2) << "progressive";
      if (marker == 0xC0) {
        sawFrame = true;
        EXPECT_EQ(payload[0], 8);                          // bits per sample
        EXPECT_EQ(payload[1] << 8 | payload[2], 650);      // height
        EXPECT_EQ(payload[3] << 8 | payload[4], 650);      // width
        EXPECT_EQ(payload[5], 3);                          // components
      }
      // libjpeg's luminance table starts at 16; quality 75 halves it.
      if (marker == 0xDB && payload[0] == 0) {
        sawTable = true;
        // At quality 75 libjpeg scales its tables by 200 - 2 x 75 = 50 percent, and (16 x 50 + 50)
        // / 100 is 8 in whole numbers.
        EXPECT_EQ(payload[1], 8);
      }
    }
    // The checks in the loop run only for segments that are present, so these two flags make a
    // file without them fail.
    EXPECT_TRUE(sawFrame);
    EXPECT_TRUE(sawTable);
    const DecodedImage back = Decode(bytes);
    EXPECT_LT(MeanError(back.pixels, words), 3.0);
  }
}

TEST(EncodeJpeg, ReadsRowsAtTheirStride) {
  // A 650-word-wide surface holding a 323 x 650 picture.
  std::vector<uint32_t> surface = TestPicture(650, 650);
  std::vector<uint8_t> bytes;
  std::string error;
  // The stride comes first, then the width and the height. Taking the width for the stride would
  // shear the picture, and the comparison below would fail.
  ASSERT_TRUE(EncodeJpeg(surface.data(), 650, 323, 650, bytes, error)) << error;
  const DecodedImage back = Decode(bytes);
  ASSERT_EQ(back.width, 323);
  const DecodedImage whole{650, 650, surface};
  EXPECT_LT(MeanError(back.pixels, Corner(whole, 323, 650)), 3.0);
}

TEST(EncodeJpeg, EmptyPictureIsTheLibrarysError) {
  // One word is enough, because a picture of height 0 has no row to read.
  uint32_t word = 0;
  // Marks the output, to show at the end that a failed encode leaves the caller's bytes as they
  // were.
  std::vector<uint8_t> bytes{1, 2, 3};
  std::string error;
  EXPECT_FALSE(EncodeJpeg(&word, 650, 650, 0, bytes, error));
  EXPECT_EQ(error, "Image JPEG vide : le marqueur DNL n'est pas pris en charge (Empty JPEG image (DNL not supported))");
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
