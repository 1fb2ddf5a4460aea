// The PNG codec: every colour type and depth against a plain reference of
// the rounding and the white background, the saved file read back exactly,
// and the hostile files refused with their French message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "image/png_codec.h"
#include "image/resample.h"
#include "jpeg_maker.h"
#include "png_maker.h"
#include "png_whole.h"

namespace {

// Samples stored for one pixel. A palette picture counts one, the index, even though its entry
// holds four bytes; the default case stands for type 6. The tests size and step through their
// sample arrays with this.
int Channels(int colourType) {
  switch (colourType) {
    case 0: case 3: return 1;
    case 4: return 2;
    case 2: return 3;
    default: return 4;
  }
}

// The rule written the long way: each sample as a fraction of its depth's
// largest value, laid over white with its coverage, to the nearest of 255.
uint32_t Expected(const PngRecipe& r, const uint16_t* s) {
  // The top of every depth is odd (1, 3, 15, 255, 65535), so a blended value times 255 never falls
  // exactly on a half and the tie rule of rint cannot decide a pixel.
  const double top = double((1u << r.depth) - 1);
  double rgb[3], alpha = 1;
  if (r.colourType == 3) {
    // A palette word keeps red in its low byte and coverage in its top byte. The index must lie
    // below the palette's size, since nothing is checked here.
    const uint32_t c = r.palette[s[0]];
    for (int i = 0; i < 3; ++i) rgb[i] = double((c >> (8 * i)) & 0xFF) / 255;
    alpha = double(c >> 24) / 255;
  } else {
    const int channels = Channels(r.colourType);
    const bool colour = r.colourType == 2 || r.colourType == 6;
    for (int i = 0; i < 3; ++i) rgb[i] = s[colour ? i : 0] / top;
    if (channels == 2 || channels == 4) alpha = s[channels - 1] / top;
    if (r.transparentColour) {
      // The match is made on the raw samples, before any scaling. At 16 bits, 9 and 10 both round
      // to 0, so comparing reduced values would wrongly make the second one transparent.
      const bool match = colour ? s[0] == r.transparent[0] && s[1] == r.transparent[1] && s[2] == r.transparent[2]
                                : s[0] == r.transparent[0];
      if (match) alpha = 0;
    }
  }
  uint32_t word = 0xFF000000u;
  // White is 1 in each channel, so the uncovered part adds 1 - alpha. A black 8-bit sample with
  // coverage 128 gives (1 - 128/255) * 255 = 127; coverage 0 gives 255 whatever the colour.
  for (int i = 0; i < 3; ++i) word |= uint32_t(std::rint((rgb[i] * alpha + (1 - alpha)) * 255)) << (8 * i);
  return word;
}

struct Kind {
  const char* name;
  int colourType;
  int depth;
};

// The fifteen pairs of colour type and depth that the PNG standard allows; lower depths exist only
// for grey and palette pictures.
const Kind kKinds[] = {
    {"grey 1", 0, 1},       {"grey 2", 0, 2},         {"grey 4", 0, 4},          {"grey 8", 0, 8},
    {"grey 16", 0, 16},     {"palette 1", 3, 1},      {"palette 2", 3, 2},       {"palette 4", 3, 4},
    {"palette 8", 3, 8},    {"RGB 8", 2, 8},          {"RGB 16", 2, 16},         {"grey alpha 8", 4, 8},
    {"grey alpha 16", 4, 16}, {"RGBA 8", 6, 8},       {"RGBA 16", 6, 16},
};

// Also holds the decoder to its contract that a message is set exactly when decoding fails. The
// check does not stop the test, so callers still assert the size before they index the pixels.
DecodedImage Decode(const std::vector<uint8_t>& png, std::string* message = nullptr, PngColour* colour = nullptr) {
  DecodedImage out;
  std::string error;
  const bool ok = DecodePng(png.data(), png.size(), out, error, {}, colour);
  if (message) *message = error;
  EXPECT_EQ(ok, error.empty()) << error;
  return out;
}

}  // namespace

TEST(PngCodec, EveryKindComesOutRoundedAndOverWhite) {
  // A fixed seed, so a failing pixel comes back on the next run.
  std::mt19937 random(21);
  // The tiny sizes leave most interlace passes empty: 1x1 fills only the first, 2x1 adds the sixth
  // and 1x2 the seventh. A width of 13 ends its rows in the middle of a byte at the low depths.
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {2, 1}, {1, 2}, {13, 7}, {64, 33}};
  for (const Kind& kind : kKinds)
    for (bool interlaced : {false, true})
      for (const auto& size : sizes) {
        SCOPED_TRACE(std::string(kind.name) + (interlaced ? " interlaced " : " ") + std::to_string(size.w) + "x" +
                     std::to_string(size.h));
        PngRecipe r;
        r.colourType = kind.colourType;
        r.depth = kind.depth;
        r.interlaced = interlaced;
        const int entries = kind.colourType == 3 ? 1 << kind.depth : 0;
        // All 32 bits are random, coverage included, so palette entries are blended over white
        // too.
        for (int i = 0; i < entries; ++i) r.palette.push_back(uint32_t(random()));
        const int channels = Channels(kind.colourType);
        std::vector<uint16_t> samples(size_t(size.w) * size.h * channels);
        // For a palette the largest sample is the last index, which keeps every random index
        // inside the table.
        const uint32_t top = kind.colourType == 3 ? entries - 1 : (1u << kind.depth) - 1;
        for (uint16_t& s : samples) s = uint16_t(random() % (top + 1));
        // The ends of the range and a fully transparent pixel.
        samples[0] = uint16_t(top);
        // The second pixel starts at index channels; a 1x1 picture has none, hence the test on the
        // size.
        if (samples.size() > size_t(channels)) samples[channels] = 0;
        const std::vector<uint8_t> png = MakePng(samples, size.w, size.h, r);
        const DecodedImage out = Decode(png);
        ASSERT_EQ(out.width, size.w);
        ASSERT_EQ(out.height, size.h);
        for (int i = 0; i < size.w * size.h; ++i)
          ASSERT_EQ(out.pixels[i], Expected(r, &samples[size_t(i) * channels])) << "pixel " << i;
      }
}

TEST(PngCodec, ATransparentColourShowsWhite) {
  for (const Kind& kind : {Kind{"grey 16", 0, 16}, Kind{"RGB 8", 2, 8}, Kind{"RGB 16", 2, 16}}) {
    SCOPED_TRACE(kind.name);
    PngRecipe r;
    r.colourType = kind.colourType;
    r.depth = kind.depth;
    r.transparentColour = true;
    r.transparent[0] = 7, r.transparent[1] = 8, r.transparent[2] = 9;
    const int channels = Channels(kind.colourType);
    // Read as RGB these are three pixels: the transparent colour itself, one that differs by a
    // single step in blue, and black.
    std::vector<uint16_t> samples = {7, 8, 9, 7, 8, 10, 0, 0, 0};
    // Grey keeps only 7, 8, 9, of which just the first equals the transparent value 7.
    samples.resize(size_t(3) * channels);
    const DecodedImage out = Decode(MakePng(samples, 3, 1, r));
    ASSERT_EQ(out.pixels.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out.pixels[i], Expected(r, &samples[size_t(i) * channels])) << i;
    // A fixed value besides the reference, so that an error shared by Expected and the decoder
    // would still show.
    EXPECT_EQ(out.pixels[0], 0xFFFFFFFFu);
  }
}

TEST(PngCodec, SixteenBitsRoundToNearest) {
  // 128 * 255 / 65535 = 0.498: 0; 129 gives 0.502: 1; 65407 gives 254.502: 255.
  const std::vector<uint16_t> samples = {128, 129, 257, 65407, 65406, 65535};
  PngRecipe r;
  r.colourType = 0;
  r.depth = 16;
  const DecodedImage out = Decode(MakePng(samples, 6, 1, r));
  // Keeping only the high byte would fail here: 129 would give 0 and 65406 would give 255 instead
  // of 254.
  const uint32_t want[] = {0, 1, 1, 255, 254, 255};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out.pixels[i] & 0xFF, want[i]) << samples[i];
}

TEST(PngCodec, SavedPictureReadsBackExactly) {
  std::mt19937 random(3);
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {2, 1}, {1, 2}, {650, 650}, {650, 488}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    // A stride wider than the picture, and top bytes that must not matter.
    const int stride = size.w + 3;
    std::vector<uint32_t> words(size_t(stride) * size.h);
    for (uint32_t& w : words) w = uint32_t(random());
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(EncodePng(words.data(), stride, size.w, size.h, png, error)) << error;
    // The encoder must mark its file as sRGB and embed no profile; both are read back through the
    // decoder's colour report.
    PngColour colour;
    const DecodedImage out = Decode(png, nullptr, &colour);
    EXPECT_TRUE(colour.srgb);
    EXPECT_TRUE(colour.profile.empty());
    const long ihdr = FindPngChunk(png, "IHDR");
    ASSERT_GE(ihdr, 0);
    // The offset found is that of the chunk's length field: 4 bytes of length, 4 of type, then
    // width and height at 4 each put the depth at 16 and the colour type at 17.
    EXPECT_EQ(png[ihdr + 16], 8);  // depth
    EXPECT_EQ(png[ihdr + 17], 2);  // RGB
    ASSERT_EQ(out.width, size.w);
    ASSERT_EQ(out.height, size.h);
    // Decoded rows are packed at the picture's width while the source rows are stride words apart,
    // so the two indexes differ. The source's random top byte is forced to 0xFF before comparing.
    for (int y = 0; y < size.h; ++y)
      for (int x = 0; x < size.w; ++x)
        ASSERT_EQ(out.pixels[size_t(y) * size.w + x], words[size_t(y) * stride + x] | 0xFF000000u) << x << "," << y;
  }
}

TEST(PngCodec, AnEmptyPictureIsNotWritten) {
  std::vector<uint8_t> png;
  std::string error;
  EXPECT_FALSE(EncodePng(nullptr, 0, 0, 0, png, error));
  EXPECT_EQ(error, "Image vide : 0 x 0 pixels");
}

namespace {

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A grey picture of w x h whose rows are all zero, with the image data as given.
std::vector<uint8_t> GreyFile(uint32_t w, uint32_t h, const std::vector<uint8_t>& idat, bool badCrc = false,
                              std::vector<uint8_t> before = {}) {
  // The header's size is not tied to the data, so a file can announce 100000 x 100000 and carry
  // one short row. Chunks in before land ahead of the image data, where iCCP has to stand.
  return Concat({PngSignature(), PngChunk("IHDR", PngHeader(w, h, 8, 0)), before, PngChunk("IDAT", idat, badCrc),
                 PngChunk("IEND", {})});
}

// Each row takes one byte more than its width, for the filter type; zero there means no filter. A
// 16 x 16 picture is thus 17 * 16 = 272 bytes before compression.
std::vector<uint8_t> ZeroRows(uint32_t w, uint32_t h) { return Deflate(std::vector<uint8_t>(size_t(w + 1) * h)); }

// An iCCP chunk whose profile inflates to bytes bytes (its header says so).
std::vector<uint8_t> ProfileChunk(size_t bytes) {
  std::vector<uint8_t> profile(bytes);
  // The size is written big-endian, as ICC headers require: 100 << 20 becomes 06 40 00 00. The
  // signature below ends at byte 40, so bytes must be at least 40.
  for (int s = 0; s < 4; ++s) profile[s] = uint8_t(bytes >> (24 - 8 * s));
  std::memcpy(profile.data() + 36, "acsp", 4);
  // The profile's name, its terminating zero, then compression method 0; the zlib stream follows
  // directly.
  std::vector<uint8_t> data = {'b', 'i', 'g', 0, 0};
  const std::vector<uint8_t> packed = Deflate(profile);
  data.insert(data.end(), packed.begin(), packed.end());
  return PngChunk("iCCP", data);
}

}  // namespace

TEST(PngCodec, HostileFilesAreRefusedInFrench) {
  const std::vector<uint8_t> good = GreyFile(16, 16, ZeroRows(16, 16));
  std::vector<uint8_t> cut = good;
  // Keeps the chunk's length and type and ten bytes after them, so the length announces more than
  // the file still holds.
  cut.resize(size_t(FindPngChunk(good, "IDAT")) + 8 + 10);
  std::vector<uint8_t> noData = Concat({PngSignature(), PngChunk("IHDR", PngHeader(16, 16, 8, 0)), PngChunk("IEND", {})});
  // The 12000 x 12000 case has 144 megapixels, under the 300 limit, so only the memory rule can
  // refuse it.
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    const char* message;  // the start of the refusal
    bool atStart;         // already refused from the header
  } cases[] = {
      {"100000 x 100000", GreyFile(100000, 100000, ZeroRows(16, 1)),
       "Image trop grande : 100000 x 100000 pixels (la limite est de 300 mégapixels)", true},
      {"memory", GreyFile(12000, 12000, ZeroRows(16, 1)),
       "Image trop grande : 12000 x 12000 pixels, dont le décodage demande 550 Mo (la limite est de 300 Mo)", true},
      {"bad CRC", GreyFile(16, 16, ZeroRows(16, 16), true), "Fichier PNG endommagé : un bloc de données a une somme de contrôle fausse", false},
      {"truncated IDAT", cut, "Fichier PNG tronqué : l'image s'arrête avant sa fin", false},
      {"no image data", noData, "Fichier PNG endommagé", false},
      {"zero width", GreyFile(0, 16, ZeroRows(16, 1)), "Fichier PNG endommagé", false},
      {"bad zlib", GreyFile(16, 16, {0x78, 0x9c, 0xff, 0xff, 0xff}), "Fichier PNG", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    DecodedImage out;
    EXPECT_FALSE(DecodePng(c.file.data(), c.file.size(), out, error));
    // Searching backwards from position 0 can only match there, so this tests that the refusal
    // starts with the expected text.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    EXPECT_EQ(out.width, 0);
    std::string startError;
    // The early check gets at most the first 64 KiB plus the full size. It must let through the
    // files whose fault the table places later, and refuse the oversized ones with the same words
    // as the full decode.
    EXPECT_EQ(CheckPngStart(c.file.data(), std::min<size_t>(c.file.size(), 64 * 1024), c.file.size(), startError),
              !c.atStart);
    if (c.atStart) {
      EXPECT_EQ(startError, error);
    }
  }
}

TEST(PngCodec, AZlibBombStopsAtThePicturesEnd) {
  // 100 MB compressed to about 100 kB, for a picture of 64 x 64 whose last
  // row is white: the rows come out whole, the rest is never inflated.
  std::vector<uint8_t> rows(size_t(100) << 20);
  // Rows are 65 bytes, so row 63 starts at 4095; the fill skips its filter byte and covers 4096 to
  // 4159, the last bytes the picture needs.
  std::fill_n(rows.begin() + 63 * 65 + 1, 64, uint8_t(0xFF));
  for (bool split : {false, true}) {
    SCOPED_TRACE(split ? "in chunks of 1000 bytes" : "one chunk");
    const std::vector<uint8_t> packed = Deflate(rows);
    std::vector<uint8_t> bomb;
    if (split) {
      bomb = Concat({PngSignature(), PngChunk("IHDR", PngHeader(64, 64, 8, 0))});
      // The pieces form one zlib stream cut at arbitrary places, so the decoder has to carry its
      // state from one IDAT to the next.
      for (size_t at = 0; at < packed.size(); at += 1000) {
        const std::vector<uint8_t> part(packed.begin() + long(at),
                                        packed.begin() + long(std::min(packed.size(), at + 1000)));
        const std::vector<uint8_t> chunk = PngChunk("IDAT", part);
        bomb.insert(bomb.end(), chunk.begin(), chunk.end());
      }
      const std::vector<uint8_t> end = PngChunk("IEND", {});
      bomb.insert(bomb.end(), end.begin(), end.end());
    } else {
      bomb = GreyFile(64, 64, packed);
    }
    // Makes sure the file really is small; otherwise the test would prove nothing about expansion.
    ASSERT_LT(bomb.size(), 250'000u);
    const DecodedImage out = Decode(bomb);
    ASSERT_EQ(out.pixels.size(), 64u * 64u);
    for (int i = 0; i < 64 * 64; ++i) ASSERT_EQ(out.pixels[size_t(i)], i >= 63 * 64 ? 0xFFFFFFFFu : 0xFF000000u) << i;
  }
}

TEST(PngCodec, AHugeProfileIsLeftUnread) {
  const std::vector<uint8_t> file = GreyFile(16, 16, ZeroRows(16, 16), false, ProfileChunk(size_t(100) << 20));
  PngColour colour;
  const DecodedImage out = Decode(file, nullptr, &colour);
  EXPECT_EQ(out.width, 16);
  // The oversized profile is dropped without failing the picture: Decode has already checked that
  // there was no error.
  EXPECT_TRUE(colour.profile.empty());
}

TEST(PngCodec, ColourChunksAreReported) {
  PngRecipe r;
  r.gamma = 1 / 1.8;
  r.chromaticities = true;
  const double chrm[8] = {0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06};
  std::copy(chrm, chrm + 8, r.chrm);
  PngColour colour;
  Decode(MakePng({1, 2, 3}, 1, 1, r), nullptr, &colour);
  EXPECT_FALSE(colour.srgb);
  EXPECT_FALSE(colour.grey);
  ASSERT_TRUE(colour.hasGamma);
  // The file stores gamma as a whole number of hundred-thousandths, 55556 here, hence the
  // tolerance of 1e-5.
  EXPECT_NEAR(colour.gamma, 1 / 1.8, 1e-5);
  ASSERT_TRUE(colour.hasChromaticities);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(colour.chromaticities[i], chrm[i], 1e-5) << i;
  PngRecipe grey;
  grey.colourType = 0;
  // The same colour object is passed again, so the absent gamma below also shows that each decode
  // clears what the previous one reported.
  Decode(MakePng({1}, 1, 1, grey), nullptr, &colour);
  EXPECT_TRUE(colour.grey);
  EXPECT_FALSE(colour.hasGamma);
}

TEST(RowResizer, RowsScaledAsTheyComeEqualTheWholeScaled) {
  // The cases shrink, enlarge, keep the size or treat the two axes differently; one asks for a
  // height of 0, where both outputs are empty and nothing may be written.
  const struct {
    int fromW, fromH, w, h;
  } cases[] = {{1, 1, 1, 1},     {1, 1, 650, 650}, {2, 1, 650, 325}, {1, 2, 325, 650}, {4000, 3000, 650, 488},
               {655, 400, 650, 397}, {300, 600, 323, 650}, {2000, 1, 650, 0}, {700, 20, 650, 19},
               {20, 700, 19, 650}, {650, 650, 650, 650}, {1300, 300, 650, 600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fromW) + "x" + std::to_string(c.fromH) + " to " + std::to_string(c.w) + "x" +
                 std::to_string(c.h));
    const std::vector<uint32_t> from = TestPicture(c.fromW, c.fromH, 7);
    // Different fill values, so a pixel that either routine leaves unwritten makes the comparison
    // fail.
    std::vector<uint32_t> whole(size_t(c.w) * c.h, 1), rows(size_t(c.w) * c.h, 2);
    ResizeWords({from.data(), c.fromW, c.fromW, c.fromH}, whole.data(), c.w, c.w, c.h);
    {
      // The inner block destroys the resizer before the outputs are compared. Source rows are
      // handed over once each, from top to bottom.
      RowResizer resizer(c.fromW, c.fromH, rows.data(), c.w, c.w, c.h);
      for (int y = 0; y < c.fromH; ++y) resizer.AddRow(from.data() + size_t(y) * c.fromW);
    }
    ASSERT_EQ(rows, whole);
  }
}
