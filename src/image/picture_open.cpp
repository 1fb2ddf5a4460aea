// A PNG has no reduced decode like JPEG's DCT scaling: its rows come out at
// their own size, so the open decodes once and keeps only the two small
// views, as a JPEG open does.
#include "image/picture_open.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "colour/colour_profile.h"
#include "image/jpeg_icc.h"
#include "image/pixel.h"
#include "image/png_codec.h"

namespace {

// Any other outcome counts as Damaged, so a verdict added later would be reported as a profile
// that was ignored.
PictureColour::Verdict FromProfile(ProfileVerdict verdict) {
  switch (verdict) {
    case ProfileVerdict::Srgb: return PictureColour::Verdict::Srgb;
    case ProfileVerdict::Convert: return PictureColour::Verdict::Converted;
    default: return PictureColour::Verdict::Damaged;
  }
}

// The first source present decides: embedded profile, dropped profile, sRGB chunk, then gamma or
// primaries. A profile that proves unusable does not fall back to the chunks after it. The sRGB,
// dropped and no-information cases leave transform as the caller made it.
PictureColour PngProfile(const PngColour& chunks, ProfileTransform& transform) {
  PictureColour colour;
  ProfileVerdict verdict;
  if (!chunks.profile.empty()) {
    verdict = PrepareProfileTransform(chunks.profile.data(), chunks.profile.size(),
                                      chunks.grey ? ProfileSamples::Grey : ProfileSamples::Rgb, transform);
  } else if (chunks.profileDropped) {
    verdict = ProfileVerdict::Damaged;
  } else if (chunks.srgb) {
    verdict = ProfileVerdict::Srgb;
  } else if (chunks.hasGamma || chunks.hasChromaticities) {
    // Either chunk alone is enough; the absent one is passed as a false flag or a null pointer.
    verdict = PrepareChunkTransform(chunks.hasGamma, chunks.gamma,
                                    chunks.hasChromaticities ? chunks.chromaticities : nullptr, chunks.grey, transform);
  } else {
    return colour;
  }
  colour.verdict = FromProfile(verdict);
  // The name is filled in only for a real conversion; with every other verdict it stays empty.
  if (verdict == ProfileVerdict::Convert) colour.profileName = transform.Name();
  return colour;
}

// Reads the profile from the file's bytes and prepares transform from it. The open and the later
// view decode both call this, so the two views of one file get the same conversion.
PictureColour JpegColour(const uint8_t* data, size_t size, ProfileTransform& transform) {
  PictureColour colour;
  JpegProfile profile;
  switch (FindJpegProfile(data, size, profile, MaxProfileBytes)) {
    case JpegProfileFind::None: return colour;
    case JpegProfileFind::Damaged: colour.verdict = PictureColour::Verdict::Damaged; return colour;
    case JpegProfileFind::Found: break;
  }
  // Four components mean ink and one means grey; any other count is taken as RGB.
  const ProfileSamples samples = profile.components == 4   ? ProfileSamples::Cmyk
                                 : profile.components == 1 ? ProfileSamples::Grey
                                                           : ProfileSamples::Rgb;
  const ProfileVerdict verdict = PrepareProfileTransform(profile.bytes.data(), profile.bytes.size(), samples, transform);
  colour.verdict = FromProfile(verdict);
  if (verdict == ProfileVerdict::Convert) colour.profileName = transform.Name();
  return colour;
}

// Converts in place. A view the open left out has no pixels, so its count is 0.
void Convert(const ProfileTransform& transform, DecodedImage& image) {
  if (transform.Ready()) transform.Apply(image.pixels.data(), image.pixels.size());
}

// The rows go straight into the two views: the whole scaled as
// ResizeWords scales it, and the corner at its own size.
struct ViewsFromRows : PngRowSink {
  OpenedPicture picture;
  // Holds a bare pointer into the pixels of picture.whole, so that vector must not be resized
  // while rows arrive. It is dropped before the picture is moved out.
  std::unique_ptr<RowResizer> resizer;
  // Must run before the first Row, which needs the resizer and the sized corner.
  void Begin(int32_t width, int32_t height) override {
    picture.width = width;
    picture.height = height;
    picture.frame = FitPictureArea(width, height);
    const int32_t areaW = AreaSide(picture.frame.width), areaH = AreaSide(picture.frame.height);
    picture.whole.width = areaW;
    picture.whole.height = areaH;
    // A negative side counts as 0 here, since cast to size_t it would ask for an enormous buffer.
    picture.whole.pixels.resize(size_t(std::max(areaW, 0)) * std::max(areaH, 0));
    resizer = std::make_unique<RowResizer>(width, height, picture.whole.pixels.data(), areaW, areaW, areaH);
    DecodedImage& corner = picture.topLeft;
    // The corner never exceeds the file itself: 4000 x 500 gives 650 x 500.
    corner.width = std::min(width, MaxSide);
    corner.height = std::min(height, MaxSide);
    corner.pixels.resize(size_t(corner.width) * corner.height);
  }
  // The resizer is not told y, so rows must come once each, from top to bottom.
  void Row(int32_t y, const uint32_t* words) override {
    resizer->AddRow(words);
    DecodedImage& corner = picture.topLeft;
    // For a 4000 x 3000 file, rows 0 to 649 each copy their first 650 words (2600 bytes); later
    // rows feed only the resizer.
    if (y < corner.height)
      std::memcpy(corner.pixels.data() + size_t(y) * corner.width, words, size_t(corner.width) * 4);
  }
};

// Makes both views whichever one is wanted. out and colour are written only after the decode
// succeeds.
bool OpenPngPicture(const uint8_t* data, size_t size, OpenedPicture& out, std::string& error,
                    PictureColour* colour) {
  ViewsFromRows views;
  PngColour chunks;
  if (!DecodePngRows(data, size, views, error, {}, &chunks)) return false;
  views.resizer.reset();
  OpenedPicture& picture = views.picture;
  ProfileTransform transform;
  // Prepares transform, so it must come before the two conversions below.
  const PictureColour found = PngProfile(chunks, transform);
  Convert(transform, picture.whole);
  Convert(transform, picture.topLeft);
  out = std::move(picture);
  if (colour) *colour = found;
  return true;
}

}  // namespace

PictureKind KindOfFile(const uint8_t* start, size_t have) {
  if (IsPngStart(start, have)) return PictureKind::Png;
  // Lengths are tested before bytes are compared, so a short start is not read past its end.
  // memcmp is needed because the signatures contain a zero byte.
  if (have >= 4 && (std::memcmp(start, "II*\0", 4) == 0 || std::memcmp(start, "MM\0*", 4) == 0))
    return PictureKind::Tiff;
  // Bytes 4 to 7 hold the RIFF length, which varies, so they are skipped. Other RIFF files fall
  // through to Jpeg.
  if (have >= 12 && std::memcmp(start, "RIFF", 4) == 0 && std::memcmp(start + 8, "WEBP", 4) == 0)
    return PictureKind::WebP;
  return PictureKind::Jpeg;
}

bool CheckPictureStart(const uint8_t* start, size_t have, uint64_t fileSize, std::string& error) {
  switch (KindOfFile(start, have)) {
    case PictureKind::Png: return CheckPngStart(start, have, fileSize, error);
    case PictureKind::Jpeg: return CheckJpegStart(start, have, fileSize, error);
    default: return true;  // the plugin's reader checks its header once the file is read
  }
}

// Feeds the rows of full through the same sink as a PNG decode. The orientation stays 1, so full
// must already be upright.
OpenedPicture OpenDecodedPicture(const DecodedImage& full) {
  ViewsFromRows views;
  views.Begin(full.width, full.height);
  for (int32_t y = 0; y < full.height; ++y) views.Row(y, full.pixels.data() + size_t(y) * full.width);
  views.resizer.reset();
  // A member of a local is not moved implicitly on return; without std::move both views would be
  // copied.
  return std::move(views.picture);
}

// context must be the ProfileTransform that OpenInkPicture puts in the request; the words are
// overwritten in place.
void InkThroughProfile(const void* context, uint32_t* words, int32_t count) {
  static_cast<const ProfileTransform*>(context)->Apply(words, size_t(count));
}

// A CMYK file's profile turns ink into colour, which the fit then averages:
// its rows are converted as they are decoded, at the file's own size, and
// the views made from the whole as a PNG's are.
bool OpenInkPicture(const uint8_t* data, size_t size, const ProfileTransform& transform, OpenedPicture& out,
                    std::string& error) {
  JpegRequest request;
  request.inkToColour = InkThroughProfile;
  // The request keeps only the address, so transform must outlive the decode.
  request.inkContext = &transform;
  DecodedImage full;
  if (!DecodeJpeg(data, size, request, full, error)) return false;
  out = OpenDecodedPicture(full);
  return true;
}

// views matters only for a JPEG without an ink profile; the other routes fill both views. On
// failure out and colour keep their values.
bool OpenPicture(const uint8_t* data, size_t size, OpenedPicture& out, std::string& error, PictureViews views,
                 PictureColour* colour) {
  const PictureKind kind = KindOfFile(data, size);
  if (kind == PictureKind::Png) return OpenPngPicture(data, size, out, error, colour);
  if (kind != PictureKind::Jpeg) {
    error = "Ce type d'image n'est pas lu ici";
    return false;
  }
  OpenedPicture picture;
  ProfileTransform transform;
  const PictureColour found = JpegColour(data, size, transform);
  // Pixels from the ink route are already colour, so Convert is left to the other branch; a second
  // pass would treat colours as ink.
  if (transform.Ready() && transform.Ink()) {
    if (!OpenInkPicture(data, size, transform, picture, error)) return false;
  } else {
    if (!OpenJpegPicture(data, size, picture, error, {}, views)) return false;
    Convert(transform, picture.whole);
    Convert(transform, picture.topLeft);
  }
  out = std::move(picture);
  if (colour) *colour = found;
  return true;
}

// opened is used only on the plain JPEG route; PNG and ink files are decoded whole again and the
// view not asked for is discarded.
bool DecodeView(const uint8_t* data, size_t size, const OpenedPicture& opened, bool stretch, DecodedImage& out,
                std::string& error) {
  if (KindOfFile(data, size) == PictureKind::Png) {
    OpenedPicture again;
    if (!OpenPngPicture(data, size, again, error, nullptr)) return false;
    out = std::move(stretch ? again.whole : again.topLeft);
    return true;
  }
  ProfileTransform transform;
  // Called for the transform alone; the verdict was already given by the open.
  JpegColour(data, size, transform);
  if (transform.Ready() && transform.Ink()) {
    OpenedPicture again;
    if (!OpenInkPicture(data, size, transform, again, error)) return false;
    out = std::move(stretch ? again.whole : again.topLeft);
    return true;
  }
  // Decoded and converted in a local, so out changes only once the view is complete.
  DecodedImage view;
  if (!DecodePictureView(data, size, opened, stretch, view, error)) return false;
  Convert(transform, view);
  out = std::move(view);
  return true;
}
