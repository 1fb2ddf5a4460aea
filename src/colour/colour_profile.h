// Embedded colour profiles brought to sRGB through Little CMS 2. A profile
// is read, checked against the picture's samples and turned into one
// transform, which then runs over rows of colour words in place. A
// matrix-shaper profile is converted relative colorimetric with black-point
// compensation; a profile that carries a perceptual table is converted
// through that table. A damaged, cut or absurd profile gives no transform:
// the picture is then shown as if it were sRGB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the picture's samples are, as the decoder hands them over: grey
// comes as three equal channels, read from the first.
enum class ProfileSamples { Rgb, Grey, Cmyk };

enum class ProfileVerdict {
  Srgb,     // the profile is sRGB itself: nothing to convert
  Convert,  // a transform to sRGB is ready
  Damaged,  // the profile cannot be used
};

// The largest profile read; larger ones are refused unread.
constexpr size_t MaxProfileBytes = size_t(4) << 20;

class ProfileTransform {
 public:
  ProfileTransform() = default;
  ~ProfileTransform();
  ProfileTransform(ProfileTransform&& other) noexcept;
  ProfileTransform& operator=(ProfileTransform&& other) noexcept;
  ProfileTransform(const ProfileTransform&) = delete;
  ProfileTransform& operator=(const ProfileTransform&) = delete;

  bool Ready() const { return transform_ != nullptr; }
  // The profile's own description ("Display P3"), or a French placeholder.
  const std::string& Name() const { return name_; }
  // The rendering intent chosen (0 perceptual, 1 relative colorimetric).
  int Intent() const { return intent_; }
  // Whether it takes ink (CMYK samples) rather than colour words.
  bool Ink() const { return cmyk_; }

  // count words of R, G, B in the low bytes (C, M, Y, K for CMYK samples)
  // to sRGB colour words with a top byte 0xFF.
  void Apply(uint32_t* words, size_t count) const;

 private:
  friend ProfileVerdict PrepareProfileTransform(const uint8_t*, size_t, ProfileSamples, ProfileTransform&);
  friend ProfileVerdict PrepareChunkTransform(bool, double, const double*, bool, ProfileTransform&);
  void* transform_ = nullptr;
  std::string name_;
  int intent_ = 0;
  bool cmyk_ = false;
  bool packed_ = false;  // RGB, run through packed samples
};

// An ICC profile's bytes, for samples of the given kind.
ProfileVerdict PrepareProfileTransform(const uint8_t* icc, size_t size, ProfileSamples samples,
                                       ProfileTransform& out);

// A PNG's gAMA (file gamma, 1 / 2.2 = 0.45455) and cHRM (white, red, green,
// blue as x, y; null when absent), when it carries no profile. A gamma of
// 1 / 2.2 with sRGB's primaries (or none) is taken for sRGB, as browsers do.
ProfileVerdict PrepareChunkTransform(bool hasGamma, double gamma, const double* chromaticities, bool grey,
                                     ProfileTransform& out);
