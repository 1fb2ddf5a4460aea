/*
 * Feeds arbitrary bytes to the picture open and to the profile reader, and tells whether the
 * outcome holds together. A refused picture passes as long as it comes with an error text, while
 * an opened one has its frame, both views and its colour verdict checked. The profile check needs
 * no picture: it takes the bytes as a bare profile and runs whatever transform comes of them.
 */
#include "picture_fuzz.h"

#include <algorithm>
#include <string>
#include <vector>

#include "colour/colour_profile.h"
#include "image/picture_open.h"
#include "image/pixel.h"

namespace {

bool Opaque(const DecodedImage& image) {
  return image.pixels.size() == size_t(image.width) * size_t(image.height) &&
         std::all_of(image.pixels.begin(), image.pixels.end(), [](uint32_t p) { return p >> 24 == 0xFF; });
}

}  // namespace

bool FuzzOnePicture(const uint8_t* data, size_t size, const PngLimits& limits) {
  std::string error;
  // The limits given by the caller act on PNG data alone; any other kind goes straight to
  // OpenPicture, which is not passed them.
  if (KindOfFile(data, size) == PictureKind::Png) {
    int32_t w = 0, h = 0;
    // Within the fuzzer's own limits only: the open then has the program's.
    if (!ReadPngSize(data, size, w, h, error, limits)) return !error.empty();
  }
  OpenedPicture picture;
  PictureColour colour;
  if (!OpenPicture(data, size, picture, error, PictureViews::Both, &colour)) return !error.empty();
  const FrameSize frame = FitPictureArea(picture.width, picture.height);
  if (frame.width != picture.frame.width || frame.height != picture.frame.height) return false;
  const int32_t areaW = AreaSide(frame.width), areaH = AreaSide(frame.height);
  if (picture.whole.width != areaW || picture.whole.height != areaH || !Opaque(picture.whole)) return false;
  if (picture.topLeft.width != std::min(picture.width, MaxSide) ||
      picture.topLeft.height != std::min(picture.height, MaxSide) || !Opaque(picture.topLeft))
    return false;
  if (colour.verdict == PictureColour::Verdict::Converted && colour.profileName.empty()) return false;
  return true;
}

bool FuzzOneProfile(const uint8_t* data, size_t size) {
  for (ProfileSamples samples : {ProfileSamples::Rgb, ProfileSamples::Grey, ProfileSamples::Cmyk}) {
    ProfileTransform transform;
    // Being refused is a normal outcome, so the loop moves on to the next kind of samples.
    if (PrepareProfileTransform(data, size, samples, transform) != ProfileVerdict::Convert) continue;
    if (!transform.Ready() || transform.Name().empty()) return false;
    std::vector<uint32_t> words = {0xFF000000u, 0xFFFFFFFFu, 0xFF123456u, 0xFF808080u};
    transform.Apply(words.data(), words.size());
    // Apply may change the lower 24 bits but must leave the top byte at 0xFF.
    for (uint32_t w : words)
      if (w >> 24 != 0xFF) return false;
  }
  return true;
}
