/*
 * Builds ICC profiles in memory with Little CMS, wraps them into JPEG data and computes reference
 * colours through them. A profile starts as a Little CMS handle, made from primaries and a curve,
 * from a sampled table or by a library call, then gets its description and is serialised to bytes.
 * Those bytes are what the other two functions take, so one profile can be both embedded in a
 * picture and used for the expected result. Failures that are checked for are thrown as
 * runtime_error.
 */
#include "icc_maker.h"

#include <algorithm>
#include <stdexcept>

#include <lcms2.h>

namespace {

// Little CMS's parametric type 4 takes gamma, a, b, c, d: (a*x + b)^gamma from d upwards, c*x
// below. At x = 0.04 the straight part applies and gives 0.04 / 12.92, about 0.0031. The caller
// has to free the curve.
cmsToneCurve* SrgbCurve() {
  const cmsFloat64Number p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  return cmsBuildParametricToneCurve(nullptr, 4, p);
}

// Takes over curve and frees it, so a caller can pass a freshly built one and forget it. The
// profile keeps its own copy, which is why the free can come before the profile is used.
cmsHPROFILE Rgb(cmsCIExyY white, cmsCIExyYTRIPLE primaries, cmsToneCurve* curve) {
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  return p;
}

// An input profile of `space` whose perceptual intent is a 9-point table
// into Lab, each grid point sampled by `sample` (its cargo an sRGB -> Lab
// transform, its input the grid point's 16-bit channels).
cmsHPROFILE TableProfileOf(cmsColorSpaceSignature space, cmsUInt32Number channels, cmsSAMPLER16 sample) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC, 0);
  // A transform no longer needs its profiles once it is created, so both can be closed here.
  cmsCloseProfile(srgb);
  cmsCloseProfile(lab);
  cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(p, 2.1);
  cmsSetDeviceClass(p, cmsSigInputClass);
  cmsSetColorSpace(p, space);
  cmsSetPCS(p, cmsSigLabData);
  // Nine points along each channel make 729 nodes for RGB and 6561 for CMYK, each with three Lab
  // outputs. No table is passed in; the sampler fills it on the next line.
  cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 9, channels, 3, nullptr);
  cmsStageSampleCLut16bit(clut, sample, toLab, 0);
  cmsPipeline* pipe = cmsPipelineAlloc(nullptr, channels, 3);
  // The pipeline owns the stage from here on, so only the pipeline is freed below. Writing the tag
  // stores a copy, so that free does not touch the profile.
  cmsPipelineInsertStage(pipe, cmsAT_BEGIN, clut);
  cmsWriteTag(p, cmsSigAToB0Tag, pipe);
  cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsPipelineFree(pipe);
  cmsDeleteTransform(toLab);
  return p;
}

// sRGB's colours, a little warmer.
cmsHPROFILE TableProfile() {
  return TableProfileOf(cmsSigRgbData, 3,
                        [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> cmsInt32Number {
                          // The sampler is a plain function pointer, so the lambda cannot capture
                          // the transform and gets it through cargo.
                          cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), in, out, 1);
                          // The sum is an int and is capped before the cast: 65000 + 900 becomes
                          // 65535 instead of wrapping round to a small value.
                          out[1] = cmsUInt16Number(std::min(65535, out[1] + 900));  // a warmer a*
                          return 1;
                        });
}

// Ink to Lab: each ink takes away its third of the light, black all of it.
cmsHPROFILE CmykTableProfile() {
  return TableProfileOf(cmsSigCmykData, 4,
                        [](const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) -> cmsInt32Number {
                          cmsUInt16Number rgb[3];
                          for (int i = 0; i < 3; ++i)
                            rgb[i] = cmsUInt16Number((65535u - in[i]) * (65535u - in[3]) / 65535u);
                          cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, out, 1);
                          // A zero here would tell Little CMS to stop sampling.
                          return 1;
                        });
}

}  // namespace

std::vector<uint8_t> MakeProfile(TestProfile which, const std::string& name) {
  cmsHPROFILE p = nullptr;
  const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
  switch (which) {
    case TestProfile::AdobeRgb:
      p = Rgb(d65, {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}}, cmsBuildGamma(nullptr, 563.0 / 256));
      break;
    case TestProfile::DisplayP3:
      p = Rgb(d65, {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}, SrgbCurve());
      break;
    case TestProfile::ProPhoto:
      p = Rgb({0.3457, 0.3585, 1.0}, {{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}},
              cmsBuildGamma(nullptr, 1.8));
      break;
    case TestProfile::Grey: {
      cmsToneCurve* g = cmsBuildGamma(nullptr, 2.2);
      p = cmsCreateGrayProfile(cmsD50_xyY(), g);
      cmsFreeToneCurve(g);
      break;
    }
    case TestProfile::Srgb: p = cmsCreate_sRGBProfile(); break;
    case TestProfile::CmykTable: p = CmykTableProfile(); break;
    case TestProfile::InkLink: {
      // Any CMYK output-class profile will do for a mismatch: an ink-limiting link is not one.
      cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
      p = cmsCreateInkLimitingDeviceLink(cmsSigCmykData, 300);
      cmsCloseProfile(lab);
      break;
    }
    case TestProfile::PerceptualTable: p = TableProfile(); break;
  }
  // Catches a library call that returned null as well as an enumerator without a case.
  if (!p) throw std::runtime_error("profile");
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", name.c_str());
  // Replaces the description the library gave the profile, if there is one.
  cmsWriteTag(p, cmsSigProfileDescriptionTag, mlu);
  cmsMLUfree(mlu);
  cmsUInt32Number size = 0;
  // With a null buffer the call only reports the size needed; the second call fills the vector.
  cmsSaveProfileToMem(p, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(p, bytes.data(), &size);
  cmsCloseProfile(p);
  return bytes;
}

std::vector<uint8_t> WithJpegProfile(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& profile,
                                     int pieces, const std::vector<int>& order) {
  std::vector<int> numbers = order;
  if (numbers.empty())
    for (int i = 1; i <= pieces; ++i) numbers.push_back(i);
  // Rounded up so that the pieces cover the whole profile: 100 bytes in 3 pieces give a step of
  // 34, cut as 34, 34 and 32. pieces must be at least 1.
  const size_t step = (profile.size() + pieces - 1) / pieces;
  // A segment's 16-bit length reaches 65535, and 2 length bytes plus 14 header bytes leave 65519
  // for the profile.
  if (step > 65519) throw std::runtime_error("a piece of the profile is larger than a segment");
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  for (int n : numbers) {
    // Both ends are clamped because rounding up can use the profile up early: 4 bytes in 3 pieces
    // are cut as 2, 2 and 0.
    const size_t from = std::min(profile.size(), step * (n - 1)), to = std::min(profile.size(), step * n);
    // The length counts its own two bytes but not the marker, so a 34-byte piece is stored as 50,
    // high byte first.
    const size_t length = 2 + 14 + (to - from);
    out.insert(out.end(), {0xFF, 0xE2, uint8_t(length >> 8), uint8_t(length)});
    const char tag[] = "ICC_PROFILE";
    // Twelve bytes take in the terminating zero, which is part of the signature.
    out.insert(out.end(), tag, tag + 12);
    out.push_back(uint8_t(n));
    // The total is always pieces, even when order leaves a number out or repeats one.
    out.push_back(uint8_t(pieces));
    out.insert(out.end(), profile.begin() + from, profile.begin() + to);
  }
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

std::vector<uint32_t> LittleCmsToSrgb(const std::vector<uint8_t>& profile, const std::vector<uint32_t>& words,
                                      bool grey, int intent, uint32_t flags, bool ink) {
  cmsHPROFILE in = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  // Each format steps four bytes, one word per pixel; grey reads the first byte and skips three.
  // ink takes precedence over grey.
  const cmsUInt32Number inFormat = ink    ? TYPE_CMYK_8
                                   : grey ? (COLORSPACE_SH(PT_GRAY) | EXTRA_SH(3) | CHANNELS_SH(1) | BYTES_SH(1))
                                          : TYPE_RGBA_8;
  cmsHTRANSFORM t = cmsCreateTransform(in, inFormat, srgb, TYPE_RGBA_8, cmsUInt32Number(intent), flags);
  cmsCloseProfile(in);
  cmsCloseProfile(srgb);
  if (!t) throw std::runtime_error("transform");
  std::vector<uint32_t> out(words.size());
  cmsDoTransform(t, words.data(), out.data(), cmsUInt32Number(words.size()));
  cmsDeleteTransform(t);
  // Without a flag to copy alpha, Little CMS leaves the fourth byte alone, here the zero the
  // vector started with, so opacity is set by hand.
  for (uint32_t& w : out) w |= 0xFF000000u;
  return out;
}
