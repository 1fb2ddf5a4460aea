// Little CMS reads the profile from memory and checks its tags as they are
// used; the checks here come first and cover what it takes on trust (the
// size in the header, the profile's class and colour space against the
// picture's). The transform works on 8-bit samples in the colour words'
// own byte order (R, G, B, then the top byte, which it leaves alone), in
// place; grey samples are read from the first byte of each word.
#include "colour/colour_profile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <lcms2.h>

namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

constexpr cmsUInt32Number kGreyInWord = COLORSPACE_SH(PT_GRAY) | EXTRA_SH(3) | CHANNELS_SH(1) | BYTES_SH(1);

std::string Description(cmsHPROFILE profile) {
  char text[256] = {};
  if (cmsGetProfileInfoASCII(profile, cmsInfoDescription, "fr", "FR", text, sizeof text) == 0 || text[0] == '\0')
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
  std::string name(text);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
  // A description is shown in a tooltip: keep it short and printable.
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
  if (name.size() > 64) name.resize(64);
  return name.empty() ? std::string("profil sans nom") : name;
}

ProfileVerdict Finish(cmsHPROFILE source, ProfileSamples samples, std::string name, ProfileTransform& out,
                      void*& transform, std::string& outName, int& outIntent, bool& outCmyk,
                      bool& outPacked) {
  // A profile with a perceptual table was made to be used through it; a
  // matrix-shaper keeps its colours and maps its black to sRGB's.
  const bool table = cmsIsCLUT(source, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT);
  const cmsUInt32Number intent = table ? INTENT_PERCEPTUAL : INTENT_RELATIVE_COLORIMETRIC;
  const cmsUInt32Number flags = table ? 0 : cmsFLAGS_BLACKPOINTCOMPENSATION;
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  // RGB goes through packed three-byte samples (see Apply).
  const cmsUInt32Number in = samples == ProfileSamples::Grey   ? kGreyInWord
                             : samples == ProfileSamples::Cmyk ? TYPE_CMYK_8
                                                               : TYPE_RGB_8;
  const cmsUInt32Number outFormat = samples == ProfileSamples::Rgb ? TYPE_RGB_8 : TYPE_RGBA_8;
  cmsHTRANSFORM t = srgb ? cmsCreateTransform(source, in, srgb, outFormat, intent, flags) : nullptr;
  if (srgb) cmsCloseProfile(srgb);
  cmsCloseProfile(source);
  if (!t) return ProfileVerdict::Damaged;
  out = ProfileTransform();
  transform = t;
  outName = std::move(name);
  outIntent = int(intent);
  outCmyk = samples == ProfileSamples::Cmyk;
  outPacked = samples == ProfileSamples::Rgb;
  return ProfileVerdict::Convert;
}

}  // namespace

ProfileTransform::~ProfileTransform() {
  if (transform_) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
}

ProfileTransform::ProfileTransform(ProfileTransform&& other) noexcept
    : transform_(std::exchange(other.transform_, nullptr)),
      name_(std::move(other.name_)),
      intent_(other.intent_),
      cmyk_(other.cmyk_),
      packed_(other.packed_) {}

ProfileTransform& ProfileTransform::operator=(ProfileTransform&& other) noexcept {
  if (this != &other) {
    if (transform_) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
    transform_ = std::exchange(other.transform_, nullptr);
    name_ = std::move(other.name_);
    intent_ = other.intent_;
    cmyk_ = other.cmyk_;
    packed_ = other.packed_;
  }
  return *this;
}

void ProfileTransform::Apply(uint32_t* words, size_t count) const {
  if (!transform_ || count == 0) return;
  if (packed_) {
    // Little CMS runs its 8-bit matrix-shaper and table forms a third
    // faster on packed R, G, B than on words with a byte over (650 x 650:
    // 4.4 ms against 6.1, the packing included), with the same results.
    constexpr size_t kRun = 4096;
    uint8_t rgb[3 * kRun];
    for (size_t at = 0; at < count; at += kRun) {
      const size_t n = std::min(kRun, count - at);
      uint32_t* run = words + at;
      for (size_t i = 0; i < n; ++i) {
        rgb[3 * i] = uint8_t(run[i]);
        rgb[3 * i + 1] = uint8_t(run[i] >> 8);
        rgb[3 * i + 2] = uint8_t(run[i] >> 16);
      }
      cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), rgb, rgb, static_cast<cmsUInt32Number>(n));
      for (size_t i = 0; i < n; ++i)
        run[i] = rgb[3 * i] | uint32_t(rgb[3 * i + 1]) << 8 | uint32_t(rgb[3 * i + 2]) << 16 | 0xFF000000u;
    }
    return;
  }
  cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), words, words, static_cast<cmsUInt32Number>(count));
  // CMYK samples fill all four bytes: the word's top byte is set again.
  if (cmyk_)
    for (size_t i = 0; i < count; ++i) words[i] |= 0xFF000000u;
}

ProfileVerdict PrepareProfileTransform(const uint8_t* icc, size_t size, ProfileSamples samples,
                                       ProfileTransform& out) {
  // The header alone is 128 bytes and a tag count follows; the size it
  // declares must be the size at hand.
  if (!icc || size < 132 || size > MaxProfileBytes || BigEndian32(icc) != size ||
      std::memcmp(icc + 36, "acsp", 4) != 0)
    return ProfileVerdict::Damaged;
  const uint32_t tags = BigEndian32(icc + 128);
  if (tags == 0 || tags > (size - 132) / 12) return ProfileVerdict::Damaged;
  for (uint32_t i = 0; i < tags; ++i) {
    const uint8_t* entry = icc + 132 + 12 * size_t(i);
    const uint64_t offset = BigEndian32(entry + 4), length = BigEndian32(entry + 8);
    if (offset < 132 || offset + length > size) return ProfileVerdict::Damaged;
  }
  cmsHPROFILE profile = cmsOpenProfileFromMem(icc, static_cast<cmsUInt32Number>(size));
  if (!profile) return ProfileVerdict::Damaged;
  const cmsProfileClassSignature kind = cmsGetDeviceClass(profile);
  const cmsColorSpaceSignature space = cmsGetColorSpace(profile);
  const cmsColorSpaceSignature wanted = samples == ProfileSamples::Grey   ? cmsSigGrayData
                                        : samples == ProfileSamples::Cmyk ? cmsSigCmykData
                                                                          : cmsSigRgbData;
  const cmsColorSpaceSignature pcs = cmsGetPCS(profile);
  if (space != wanted || (pcs != cmsSigXYZData && pcs != cmsSigLabData) || kind == cmsSigLinkClass ||
      kind == cmsSigAbstractClass || kind == cmsSigNamedColorClass) {
    cmsCloseProfile(profile);
    return ProfileVerdict::Damaged;
  }
  std::string name = Description(profile);
  if (samples == ProfileSamples::Rgb && name.find("sRGB") != std::string::npos) {
    cmsCloseProfile(profile);
    return ProfileVerdict::Srgb;
  }
  return Finish(profile, samples, std::move(name), out, out.transform_, out.name_, out.intent_, out.cmyk_,
                out.packed_);
}

ProfileVerdict PrepareChunkTransform(bool hasGamma, double gamma, const double* chromaticities, bool grey,
                                     ProfileTransform& out) {
  static const double kSrgb[8] = {0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
  bool srgbPrimaries = true;
  if (chromaticities)
    for (int i = 0; i < 8; ++i) srgbPrimaries &= std::fabs(chromaticities[i] - kSrgb[i]) < 0.0005;
  const bool srgbGamma = !hasGamma || std::fabs(gamma - 1 / 2.2) < 0.0005;
  if (srgbGamma && (srgbPrimaries || grey)) return ProfileVerdict::Srgb;
  if (hasGamma && !(gamma > 0.01 && gamma < 100)) return ProfileVerdict::Damaged;
  // The file gamma is the encoding exponent: the curve to light is its inverse.
  cmsToneCurve* curve = hasGamma ? cmsBuildGamma(nullptr, 1 / gamma) : nullptr;
  if (!curve) {
    // Primaries of their own on sRGB's curve.
    const cmsFloat64Number params[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    curve = cmsBuildParametricToneCurve(nullptr, 4, params);
  }
  if (!curve) return ProfileVerdict::Damaged;
  const double* c = chromaticities ? chromaticities : kSrgb;
  cmsHPROFILE profile = nullptr;
  if (grey) {
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    profile = cmsCreateGrayProfile(&white, curve);
  } else {
    const cmsCIExyY white = {c[0], c[1], 1.0};
    const cmsCIExyYTRIPLE primaries = {{c[2], c[3], 1.0}, {c[4], c[5], 1.0}, {c[6], c[7], 1.0}};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    profile = cmsCreateRGBProfile(&white, &primaries, curves);
  }
  cmsFreeToneCurve(curve);
  if (!profile) return ProfileVerdict::Damaged;
  const std::string name = grey ? "gamma du fichier PNG" : "gamma et primaires du fichier PNG";
  return Finish(profile, grey ? ProfileSamples::Grey : ProfileSamples::Rgb, name, out, out.transform_, out.name_,
                out.intent_, out.cmyk_, out.packed_);
}
