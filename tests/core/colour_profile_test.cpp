// Embedded colour profiles: what the picture area is handed after an open
// equals Little CMS's own transform of the same fitted pixels (the fit
// first, then the transform), for profiles built by Little CMS, carried by
// JPEG and PNG files made here; damaged profiles leave the pixels as sRGB.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <lcms2.h>

#include "colour/colour_profile.h"
#include "icc_maker.h"
#include "image/jpeg_icc.h"
#include "image/picture_open.h"
#include "image/png_codec.h"
#include "jpeg_maker.h"
#include "png_maker.h"
#include "png_whole.h"

namespace {

// Opens the same picture with and without a colour profile and compares the pixels word for word.
// The plain file's views supply the fitted pixels, Little CMS transforms those to give the
// expected result, and the profiled file must match it. CMYK reverses that order, with the
// transform before the fit. Other tests feed in sRGB markings, bare PNG gamma and primaries, and
// broken profiles, and check the verdict that goes with the pixels. The helpers build the files in
// memory, so no picture is read from disk.
struct Opened {
  OpenedPicture picture;
  PictureColour colour;
};

// Asks for both views and the colour report. A failed open is recorded without ending the test, so
// the caller's own checks still run on what was filled in.
Opened Open(const std::vector<uint8_t>& file) {
  Opened o;
  std::string error;
  EXPECT_TRUE(OpenPicture(file.data(), file.size(), o.picture, error, PictureViews::Both, &o.colour)) << error;
  return o;
}

// Splits each word from its low byte up, so 0xFF332211 gives 0x11, 0x22, 0x33; grey keeps the low
// byte alone. The values stay in 0 to 255 although the type is 16 bits wide.
std::vector<uint16_t> Samples(const std::vector<uint32_t>& words, bool grey) {
  std::vector<uint16_t> out;
  for (uint32_t w : words) {
    out.push_back(uint16_t(w & 0xFF));
    if (!grey) out.push_back(uint16_t((w >> 8) & 0xFF)), out.push_back(uint16_t((w >> 16) & 0xFF));
  }
  return out;
}

// Colour types 0 and 2 are PNG's grey and truecolour, with one and three samples a pixel, matching
// what Samples returns for the same flag.
std::vector<uint8_t> Png(const std::vector<uint32_t>& words, int w, int h, bool grey, const std::vector<uint8_t>& icc) {
  PngRecipe r;
  r.colourType = grey ? 0 : 2;
  r.profile = icc;
  return MakePng(Samples(words, grey), w, h, r);
}

constexpr int kW = 1300, kH = 976;

}  // namespace

TEST(ColourProfile, OpenedPicturesEqualLittleCmsOfTheFittedPixels) {
  const std::vector<uint32_t> picture = TestPicture(kW, kH);
  // Each case names the intent and flags the reference transform must use: relative colorimetric
  // with black point compensation for the first four, perceptual without it for the table profile.
  // The name is also written into the profile and expected back from the open.
  const struct {
    const char* name;
    TestProfile profile;
    bool grey;
    int intent;
    uint32_t flags;
  } cases[] = {
      {"Adobe RGB (1998)", TestProfile::AdobeRgb, false, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_BLACKPOINTCOMPENSATION},
      {"Display P3", TestProfile::DisplayP3, false, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_BLACKPOINTCOMPENSATION},
      {"ProPhoto RGB", TestProfile::ProPhoto, false, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_BLACKPOINTCOMPENSATION},
      {"Gris 2.2", TestProfile::Grey, true, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_BLACKPOINTCOMPENSATION},
      {"Table chaude", TestProfile::PerceptualTable, false, INTENT_PERCEPTUAL, 0},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> icc = MakeProfile(c.profile, c.name);
    JpegRecipe recipe;
    recipe.colour = c.grey ? JpegColour::Grey : JpegColour::YCbCr;
    const std::vector<uint8_t> jpeg = MakeJpeg(picture, kW, kH, recipe);
    // The backwards case numbers its pieces 3, 2, 1, so it passes only if they are joined by
    // number and not by their order in the file. The plain file of each pair is made from the same
    // picture by the same encoder, so the profile is the one difference.
    const struct {
      const char* carrier;
      std::vector<uint8_t> plain, profiled;
    } files[] = {
        {"JPEG, one piece", jpeg, WithJpegProfile(jpeg, icc)},
        {"JPEG, three pieces backwards", jpeg, WithJpegProfile(jpeg, icc, 3, {3, 2, 1})},
        {"PNG", Png(picture, kW, kH, c.grey, {}), Png(picture, kW, kH, c.grey, icc)},
    };
    for (const auto& f : files) {
      SCOPED_TRACE(std::string(c.name) + ", " + f.carrier);
      const Opened plain = Open(f.plain), profiled = Open(f.profiled);
      EXPECT_EQ(plain.colour.verdict, PictureColour::Verdict::None);
      // The comparisons below mean nothing for an unconverted picture, so this one ends the test.
      ASSERT_EQ(profiled.colour.verdict, PictureColour::Verdict::Converted);
      EXPECT_EQ(profiled.colour.profileName, c.name);
      EXPECT_EQ(profiled.picture.frame.width, plain.picture.frame.width);
      for (bool whole : {true, false}) {
        const auto& from = whole ? plain.picture.whole : plain.picture.topLeft;
        const auto& got = whole ? profiled.picture.whole : profiled.picture.topLeft;
        ASSERT_EQ(got.width, from.width);
        ASSERT_EQ(got.height, from.height);
        // The reference starts from the plain file's view, already fitted, so a transform made
        // before the fit would show up as a difference.
        const std::vector<uint32_t> want = LittleCmsToSrgb(icc, from.pixels, c.grey, c.intent, c.flags);
        ASSERT_EQ(got.pixels, want) << (whole ? "whole" : "corner");
        // Guards against a profile that changes nothing, with which the equality above would hold
        // even if no conversion took place.
        EXPECT_NE(got.pixels, from.pixels);
      }
    }
  }
}

TEST(ColourProfile, TheViewLeftOutIsConvertedToo) {
  const std::vector<uint32_t> picture = TestPicture(kW, kH);
  const std::vector<uint8_t> icc = MakeProfile(TestProfile::DisplayP3, "Display P3");
  const std::vector<uint8_t> file = WithJpegProfile(MakeJpeg(picture, kW, kH), icc, 2);
  const Opened all = Open(file);
  // Decodes each view again from the file, given the picture already opened, and expects the very
  // pixels that the full open produced: the whole picture when stretched, the top left corner when
  // not.
  for (bool stretch : {true, false}) {
    DecodedImage view;
    std::string error;
    ASSERT_TRUE(DecodeView(file.data(), file.size(), all.picture, stretch, view, error)) << error;
    EXPECT_EQ(view.pixels, (stretch ? all.picture.whole : all.picture.topLeft).pixels);
  }
}

TEST(ColourProfile, SrgbIsLeftAlone) {
  const std::vector<uint32_t> picture = TestPicture(300, 200);
  const std::vector<uint8_t> jpeg = MakeJpeg(picture, 300, 200);
  const Opened plain = Open(jpeg);
  const Opened tagged = Open(WithJpegProfile(jpeg, MakeProfile(TestProfile::Srgb, "sRGB IEC61966-2.1")));
  EXPECT_EQ(tagged.colour.verdict, PictureColour::Verdict::Srgb);
  // Equal to the last bit: an sRGB profile must not send the pixels through a transform that could
  // round them.
  EXPECT_EQ(tagged.picture.whole.pixels, plain.picture.whole.pixels);
  // A PNG's sRGB chunk, or the gamma of 1 / 2.2 alone.
  PngRecipe r;
  // Only the verdict is checked for the two PNG files, which carry no profile.
  r.srgb = true;
  EXPECT_EQ(Open(MakePng(Samples(picture, false), 300, 200, r)).colour.verdict, PictureColour::Verdict::Srgb);
  PngRecipe g;
  g.gamma = 1 / 2.2;
  EXPECT_EQ(Open(MakePng(Samples(picture, false), 300, 200, g)).colour.verdict, PictureColour::Verdict::Srgb);
}

TEST(ColourProfile, PngGammaAndPrimariesWithoutAProfile) {
  const std::vector<uint32_t> picture = TestPicture(300, 200);
  PngRecipe r;
  r.gamma = 1 / 1.8;
  r.chromaticities = true;
  // Pairs of x and y: the white point, then red, green and blue, the order in which they are read
  // back below.
  const double chrm[8] = {0.3457, 0.3585, 0.7347, 0.2653, 0.1596, 0.8404, 0.0366, 0.0001};
  std::copy(chrm, chrm + 8, r.chrm);
  const Opened plain = Open(MakePng(Samples(picture, false), 300, 200, {}));
  const Opened o = Open(MakePng(Samples(picture, false), 300, 200, r));
  ASSERT_EQ(o.colour.verdict, PictureColour::Verdict::Converted);
  // The same space made the long way, from the chunks as libpng reads them
  // (in hundred-thousandths): the inverse of the file gamma on those primaries.
  const std::vector<uint8_t> file = MakePng(Samples(picture, false), 300, 200, r);
  DecodedImage ignored;
  PngColour chunks;
  std::string error;
  // Reading the values back matters: 1 / 1.8 is stored as 0.55556, whose inverse is about 1.79999,
  // and a reference built from 1.8 itself could differ in a pixel.
  ASSERT_TRUE(DecodePng(file.data(), file.size(), ignored, error, {}, &chunks));
  const double* c = chunks.chromaticities;
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 1 / chunks.gamma);
  // One curve serves all three channels. The profile keeps its own copies, so the curve is freed
  // once, and before the transform is made.
  cmsToneCurve* curves[3] = {curve, curve, curve};
  const cmsCIExyY white = {c[0], c[1], 1};
  const cmsCIExyYTRIPLE primaries = {{c[2], c[3], 1}, {c[4], c[5], 1}, {c[6], c[7], 1}};
  // Used as made, not saved: a saved curve keeps its gamma to 1/256.
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  // The words lie in memory as R, G, B and a fourth byte, which is what TYPE_RGBA_8 describes on
  // both sides.
  cmsHTRANSFORM t = cmsCreateTransform(p, TYPE_RGBA_8, srgb, TYPE_RGBA_8, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_BLACKPOINTCOMPENSATION);
  std::vector<uint32_t> want(plain.picture.whole.pixels.size());
  // The count is in pixels, one word each, not in bytes.
  cmsDoTransform(t, plain.picture.whole.pixels.data(), want.data(), cmsUInt32Number(want.size()));
  // Without a flag to copy alpha, Little CMS leaves the fourth byte unwritten, here the zero the
  // vector began with, while the opened pixels are opaque.
  for (uint32_t& w : want) w |= 0xFF000000u;
  cmsDeleteTransform(t);
  cmsCloseProfile(p);
  cmsCloseProfile(srgb);
  EXPECT_EQ(o.picture.whole.pixels, want);
}

namespace {

// Most significant byte first, as ICC profiles store their numbers; the four bytes from `at` must
// already exist, since nothing is grown.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}

// libpng will not write a profile it finds wrong: the chunk is put in by hand.
std::vector<uint8_t> PngCarrying(const std::vector<uint8_t>& png, const std::vector<uint8_t>& profile) {
  // An iCCP chunk holds a profile name ended by a zero, a compression method of zero, then the
  // deflated profile; the name here is just "x".
  std::vector<uint8_t> data = {'x', 0, 0};
  const std::vector<uint8_t> packed = Deflate(profile);
  data.insert(data.end(), packed.begin(), packed.end());
  const std::vector<uint8_t> chunk = PngChunk("iCCP", data);
  std::vector<uint8_t> out = png;
  const long idat = FindPngChunk(png, "IDAT");
  // PNG wants this chunk ahead of the image data, so it goes in right before the first IDAT.
  out.insert(out.begin() + idat, chunk.begin(), chunk.end());
  return out;
}

}  // namespace

TEST(ColourProfile, DamagedProfilesAreIgnored) {
  const std::vector<uint32_t> picture = TestPicture(300, 200);
  const std::vector<uint8_t> jpeg = MakeJpeg(picture, 300, 200);
  const std::vector<uint8_t> good = MakeProfile(TestProfile::AdobeRgb, "Adobe RGB (1998)");
  std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size()) / 2);
  std::vector<uint8_t> lyingSize = good;
  // The first word of an ICC header is the profile's size; here it claims four times the bytes
  // there are.
  Put32(lyingSize, 0, uint32_t(good.size() * 4));
  std::vector<uint8_t> pastTheEnd = good;
  // The tag count is at byte 128 and the table starts at 132, with twelve bytes a tag: signature,
  // offset, size. Adding 4 reaches the first tag's offset, which now leaves it eight bytes before
  // the end.
  Put32(pastTheEnd, 132 + 4, uint32_t(good.size() - 8));  // the first tag runs past the end
  std::vector<uint8_t> manyTags = good;
  // That many tags of twelve bytes would need a table of over three billion bytes.
  Put32(manyTags, 128, 0x10000000);
  // Every tag at the same place: each reads as the one before it.
  std::vector<uint8_t> loop = good;
  const uint32_t tags = uint32_t(good[128]) << 24 | uint32_t(good[129]) << 16 | uint32_t(good[130]) << 8 | good[131];
  // Copies the first tag's offset and size, eight bytes, over those of every later tag; each keeps
  // its own signature, so the tags still look distinct.
  for (uint32_t i = 1; i < tags; ++i) std::memcpy(loop.data() + 132 + 12 * i + 4, loop.data() + 132 + 4, 8);
  std::vector<uint8_t> garbage(good.size(), 0x5A);
  // The size is made true again, so a check of the size alone cannot turn this one away.
  Put32(garbage, 0, uint32_t(garbage.size()));
  // The list mixes three kinds of fault: bytes damaged within the profile, sound profiles that do
  // not suit the picture, such as a grey one on colour, and JPEG pieces that are missing, repeated
  // or numbered past their total. All must end in the same verdict.
  const struct {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"cut in half", WithJpegProfile(jpeg, cut)},
      {"size that lies", WithJpegProfile(jpeg, lyingSize)},
      {"tag past the end", WithJpegProfile(jpeg, pastTheEnd)},
      {"absurd tag count", WithJpegProfile(jpeg, manyTags)},
      {"tags on one another", WithJpegProfile(jpeg, loop)},
      {"not a profile", WithJpegProfile(jpeg, garbage)},
      {"a device link", WithJpegProfile(jpeg, MakeProfile(TestProfile::InkLink, "encre"), 32)},
      {"grey profile on colour", WithJpegProfile(jpeg, MakeProfile(TestProfile::Grey, "gris"))},
      {"a piece missing", WithJpegProfile(jpeg, good, 3, {1, 3})},
      {"a piece twice", WithJpegProfile(jpeg, good, 2, {1, 2, 2})},
      {"piece 3 of 2", WithJpegProfile(jpeg, good, 2, {1, 3})},
      {"PNG, cut profile", PngCarrying(Png(picture, 300, 200, false, {}), cut)},
      {"PNG, tag past the end", PngCarrying(Png(picture, 300, 200, false, {}), pastTheEnd)},
  };
  const Opened plain = Open(jpeg);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Opened o = Open(c.file);
    EXPECT_EQ(o.colour.verdict, PictureColour::Verdict::Damaged);
    EXPECT_EQ(o.picture.whole.pixels.size(), plain.picture.whole.pixels.size());
    // A JPEG file starts with 0xFF and a PNG with 0x89. The plain picture is a JPEG, whose lossy
    // pixels differ from the PNG's, so the PNG cases are compared by size alone.
    if (c.file[0] == 0xFF) {
      EXPECT_EQ(o.picture.whole.pixels, plain.picture.whole.pixels);
    }
  }
}

namespace {

// Stands in for the ink conversion and leaves the words untouched, so the decoder hands back the
// ink itself.
struct RawInk {
  static void Keep(const void*, uint32_t*, int32_t) {}
};

}  // namespace

// A CMYK file's ink goes through its profile before the fit: the views are
// those of Little CMS's transform of the decoded ink, scaled.
TEST(ColourProfile, CmykFilesUseTheirProfile) {
  const std::vector<uint8_t> icc = MakeProfile(TestProfile::CmykTable, "Encres de test");
  // The same inks are written both ways, and each must lead to the transform of plain ink.
  for (bool adobe : {true, false}) {
    SCOPED_TRACE(adobe ? "Adobe's inverted samples" : "plain samples");
    JpegRecipe r;
    r.colour = JpegColour::Cmyk;
    r.adobeMarker = adobe;
    std::vector<uint32_t> inks = TestPicture(900, 700);
    // Black is taken from the low six bits of the first ink, so it reaches 63 of 255 at most.
    for (uint32_t& w : inks) w = (w & 0x00FFFFFFu) | (w & 0x3F) << 24;  // some black, never all
    const std::vector<uint8_t> file = WithJpegProfile(MakeJpeg(inks, 900, 700, r), icc, 2);
    const Opened o = Open(file);
    ASSERT_EQ(o.colour.verdict, PictureColour::Verdict::Converted);
    EXPECT_EQ(o.colour.profileName, "Encres de test");
    JpegRequest request;  // the ink as decoded, Adobe's made plain
    request.inkToColour = RawInk::Keep;
    DecodedImage ink;
    std::string error;
    ASSERT_TRUE(DecodeJpeg(file.data(), file.size(), request, ink, error)) << error;
    // The copy brings the decoded size along; only its pixels are then replaced by the transformed
    // ones.
    DecodedImage colours = ink;
    colours.pixels = LittleCmsToSrgb(icc, ink.pixels, false, INTENT_PERCEPTUAL, 0, true);
    // The fit is applied here to pixels already in sRGB, at full size, which gives the order the
    // file itself must follow.
    const OpenedPicture want = OpenDecodedPicture(colours);
    EXPECT_EQ(o.picture.whole.pixels, want.whole.pixels);
    EXPECT_EQ(o.picture.topLeft.pixels, want.topLeft.pixels);
    DecodedImage view;
    // The corner view decoded alone must also take the ink through the profile first.
    ASSERT_TRUE(DecodeView(file.data(), file.size(), o.picture, false, view, error));
    EXPECT_EQ(view.pixels, want.topLeft.pixels);
  }
  // An RGB profile on ink cannot be used.
  JpegRecipe r;
  // Four inks cannot feed a profile that describes three channels, so the verdict is the one given
  // to a broken profile.
  r.colour = JpegColour::Cmyk;
  const std::vector<uint8_t> cmyk = MakeJpeg(TestPicture(40, 30), 40, 30, r);
  EXPECT_EQ(Open(WithJpegProfile(cmyk, MakeProfile(TestProfile::AdobeRgb, "x"))).colour.verdict,
            PictureColour::Verdict::Damaged);
}
