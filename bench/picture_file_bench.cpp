// PNG and colour profiles: opening a 12-megapixel PNG as the program does
// against libpng's own plain row read of the same bytes, the profile
// transform of the picture area, and a 12-megapixel JPEG open with and
// without an Adobe RGB profile. Each pair runs in the same process, so the
// ratio is measured under the same load.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <png.h>

#include "colour/colour_profile.h"
#include "icc_maker.h"
#include "image/picture_open.h"
#include "image/png_codec.h"
#include "jpeg_maker.h"
#include "png_maker.h"

namespace {

constexpr int kW = 4000, kH = 3000;

const std::vector<uint32_t>& Photo() {
  static const std::vector<uint32_t> photo = PhotoPicture(kW, kH);
  return photo;
}

const std::vector<uint8_t>& PhotoPng() {
  static const std::vector<uint8_t> png = [] {
    std::vector<uint8_t> out;
    std::string error;
    EncodePng(Photo().data(), kW, kW, kH, out, error);
    return out;
  }();
  return png;
}

const std::vector<uint8_t>& AdobeRgb() {
  static const std::vector<uint8_t> icc = MakeProfile(TestProfile::AdobeRgb, "Adobe RGB (1998)");
  return icc;
}

const std::vector<uint8_t>& PhotoJpeg(bool profile) {
  static const std::vector<uint8_t> plain = [] {
    JpegRecipe recipe;
    recipe.quality = 90;
    return MakeJpeg(Photo(), kW, kH, recipe);
  }();
  static const std::vector<uint8_t> profiled = WithJpegProfile(plain, AdobeRgb());
  return profile ? profiled : plain;
}

void Open(benchmark::State& state, const std::vector<uint8_t>& file) {
  for (auto _ : state) {
    OpenedPicture opened;
    std::string error;
    // As the program opens it: the view shown with "Stretch" on.
    if (!OpenPicture(file.data(), file.size(), opened, error, PictureViews::Stretched))
      state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(opened.whole.pixels.data());
  }
}

void BM_PngOpen12MP(benchmark::State& state) { Open(state, PhotoPng()); }
BENCHMARK(BM_PngOpen12MP)->Unit(benchmark::kMillisecond);

struct Memory {
  const uint8_t* data;
  size_t size, at;
};

// libpng as its manual shows it: every row read into one buffer, nothing done with it.
void BM_PngPlainRowRead12MP(benchmark::State& state) {
  const std::vector<uint8_t>& file = PhotoPng();
  std::vector<uint8_t> row(size_t(kW) * 4);
  for (auto _ : state) {
    Memory in{file.data(), file.size(), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &in, [](png_structp p, png_bytep out, size_t n) {
      auto* m = static_cast<Memory*>(png_get_io_ptr(p));
      std::copy(m->data + m->at, m->data + m->at + n, out);
      m->at += n;
    });
    png_read_info(png, info);
    png_read_update_info(png, info);
    for (png_uint_32 y = 0; y < png_get_image_height(png, info); ++y) png_read_row(png, row.data(), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(row.data());
  }
}
BENCHMARK(BM_PngPlainRowRead12MP)->Unit(benchmark::kMillisecond);

void BM_ProfileTransform650(benchmark::State& state) {
  ProfileTransform transform;
  PrepareProfileTransform(AdobeRgb().data(), AdobeRgb().size(), ProfileSamples::Rgb, transform);
  const std::vector<uint32_t> area = PhotoPicture(650, 650);
  std::vector<uint32_t> words;
  for (auto _ : state) {
    state.PauseTiming();
    words = area;
    state.ResumeTiming();
    transform.Apply(words.data(), words.size());
    benchmark::DoNotOptimize(words.data());
  }
}
BENCHMARK(BM_ProfileTransform650)->Unit(benchmark::kMillisecond);

// The transform made from the profile's bytes, as every open makes it.
void BM_ProfilePrepare(benchmark::State& state) {
  for (auto _ : state) {
    ProfileTransform transform;
    PrepareProfileTransform(AdobeRgb().data(), AdobeRgb().size(), ProfileSamples::Rgb, transform);
    benchmark::DoNotOptimize(transform.Ready());
  }
}
BENCHMARK(BM_ProfilePrepare)->Unit(benchmark::kMillisecond);

void BM_JpegOpen12MP(benchmark::State& state) { Open(state, PhotoJpeg(false)); }
BENCHMARK(BM_JpegOpen12MP)->Unit(benchmark::kMillisecond);

void BM_JpegOpenAdobeRgb12MP(benchmark::State& state) { Open(state, PhotoJpeg(true)); }
BENCHMARK(BM_JpegOpenAdobeRgb12MP)->Unit(benchmark::kMillisecond);

// Hostile files, each opened from memory as the program opens it (after the
// start check): the time to the refusal, or to the end of an open that the
// limits let through.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<uint8_t> GreyPng(uint32_t w, uint32_t h, const std::vector<uint8_t>& idat, std::vector<uint8_t> before = {}) {
  return Concat({PngSignature(), PngChunk("IHDR", PngHeader(w, h, 8, 0)), before, PngChunk("IDAT", idat),
                 PngChunk("IEND", {})});
}

const std::vector<uint8_t>& Hostile(int which) {
  static std::vector<std::vector<uint8_t>> files;
  if (files.empty()) {
    files.push_back(GreyPng(100000, 100000, Deflate(std::vector<uint8_t>(64))));  // 0: declared size
    files.push_back(GreyPng(64, 64, Deflate(std::vector<uint8_t>(size_t(100) << 20))));  // 1: zlib bomb
    std::vector<uint8_t> badCrc = PhotoPng();  // 2: the 12 MP photo, its last IDAT's checksum wrong
    const long iend = FindPngChunk(badCrc, "IEND");
    badCrc[size_t(iend) - 1] ^= 1;
    files.push_back(badCrc);
    std::vector<uint8_t> cut = PhotoPng();  // 3: the 12 MP photo cut in its image data
    cut.resize(cut.size() * 3 / 4);
    files.push_back(cut);
    std::vector<uint8_t> profile(size_t(100) << 20);  // 4: a 100 MB iCCP
    for (int i = 0; i < 4; ++i) profile[size_t(i)] = uint8_t((profile.size() >> (24 - 8 * i)) & 0xFF);
    std::vector<uint8_t> chunk = {'p', 0, 0};
    const std::vector<uint8_t> packed = Deflate(profile);
    chunk.insert(chunk.end(), packed.begin(), packed.end());
    files.push_back(GreyPng(16, 16, Deflate(std::vector<uint8_t>(17 * 16)), PngChunk("iCCP", chunk)));
    std::vector<uint8_t> icc = AdobeRgb();  // 5: a profile whose first tag runs past its end, in the 12 MP JPEG
    for (int i = 0; i < 4; ++i) icc[136 + size_t(i)] = 0xFF;
    files.push_back(WithJpegProfile(PhotoJpeg(false), icc));
    files.push_back(std::vector<uint8_t>(1000, 'x'));  // 6: not a picture
  }
  return files[size_t(which)];
}

void BM_HostileOpen(benchmark::State& state) {
  const std::vector<uint8_t>& file = Hostile(int(state.range(0)));
  for (auto _ : state) {
    std::string error;
    OpenedPicture opened;
    const bool ok = CheckPictureStart(file.data(), std::min<size_t>(file.size(), 64 * 1024), file.size(), error) &&
                    OpenPicture(file.data(), file.size(), opened, error, PictureViews::Stretched);
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_HostileOpen)
    ->ArgName("file")
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond);

}  // namespace
