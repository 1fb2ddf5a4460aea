// The pixel operations over a 650 x 650 photograph-like picture, each run in
// the operation frame with a host that has no windows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "photo_like.h"
#include "image/frame.h"
#include "image/pixel.h"
#include "image/transfer.h"
#include "ops/channels.h"
#include "ops/hue_bands.h"
#include "ops/percent_bands.h"
#include "ops/rgb_cube.h"
#include "ops/tone.h"

namespace {

// The same run on buffers that have left the caches, as after other work
// between two clicks: before each run a pass over a block larger than the
// last-level cache, outside the timing.
template <typename Op>
void RunCold(benchmark::State& state, const Op& op) {
  // Loading comes before the loop, so it is not timed and happens once per call: the iterations do
  // not reload the picture between them.
  LoadPhotoLike();
  NullHost host(650, 650);
  // Each lambda passed as op has its own type, so each cold benchmark gets its own instantiation
  // and its own 96 MB block, allocated at its first call and kept until the program ends.
  static std::vector<uint8_t> evict(96u << 20);
  uint8_t stamp = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The value changes every iteration and wraps from 255 to 0, so each pass stores bytes that
    // differ from those of the pass before.
    ++stamp;
    // One write per 64 bytes touches each cache line of that size once: 100663296 / 64 = 1572864
    // writes a pass.
    for (size_t i = 0; i < evict.size(); i += 64) evict[i] = stamp;
    // Makes the compiler treat the stores as seen, so that it can neither drop them nor move them
    // past ResumeTiming into the measured part.
    benchmark::ClobberMemory();
    state.ResumeTiming();
    op(host);
    benchmark::ClobberMemory();
  }
}

void BM_NegativeCold(benchmark::State& s) {
  // The same operation as BM_Negative, so the gap between the two times is the cost of starting
  // with cold caches.
  RunCold(s, [](FrameHost& h) { ToneOperation(h, ToneKind::Negative); });
}
void BM_HueCold(benchmark::State& s) {
  RunCold(s, [](FrameHost& h) { HueQuantize(h, 72); });
}
void BM_RgbCubeCold(benchmark::State& s) {
  RunCold(s, [](FrameHost& h) { RgbCubeQuantize(h, 5); });
}
void BM_HslGreyCold(benchmark::State& s) {
  RunCold(s, [](FrameHost& h) { HslGrey(h); });
}

void BM_Negative(benchmark::State& s) {
  RunOnPhotoLike(s, [](FrameHost& h) { ToneOperation(h, ToneKind::Negative); });
}
void BM_LumaGrey(benchmark::State& s) {
  RunOnPhotoLike(s, [](FrameHost& h) { ToneOperation(h, ToneKind::LumaGrey); });
}
void BM_Lighten(benchmark::State& s) {
  RunOnPhotoLike(s, [](FrameHost& h) { ToneOperation(h, ToneKind::Lighten); });
}
void BM_Darken(benchmark::State& s) {
  RunOnPhotoLike(s, [](FrameHost& h) { ToneOperation(h, ToneKind::Darken); });
}
void BM_ContrastUp(benchmark::State& s) {
  RunOnPhotoLike(s, [](FrameHost& h) { ToneOperation(h, ToneKind::ContrastUp); });
}
void BM_ContrastDown(benchmark::State& s) {
  RunOnPhotoLike(s, [](FrameHost& h) { ToneOperation(h, ToneKind::ContrastDown); });
}
void BM_Gamma(benchmark::State& s) {
  // Benchmark arguments are integers, so gamma comes in tenths: 1 gives 0.1, 10 gives 1.0 and 22
  // gives 2.2.
  const double gamma = double(s.range(0)) / 10.0;
  RunOnPhotoLike(s, [gamma](FrameHost& h) { ApplyGamma(h, gamma); });
}
void BM_HslGrey(benchmark::State& s) {
  RunOnPhotoLike(s, [](FrameHost& h) { HslGrey(h); });
}
void BM_RgbCube(benchmark::State& s) {
  const int n = int(s.range(0));
  RunOnPhotoLike(s, [n](FrameHost& h) { RgbCubeQuantize(h, n); });
}
void BM_Hue(benchmark::State& s) {
  const int variant = int(s.range(0));
  RunOnPhotoLike(s, [variant](FrameHost& h) { HueQuantize(h, variant); });
}
void BM_Saturation(benchmark::State& s) {
  const int bands = int(s.range(0));
  RunOnPhotoLike(s, [bands](FrameHost& h) { SaturationQuantize(h, bands); });
}
void BM_Lightness(benchmark::State& s) {
  const int bands = int(s.range(0));
  RunOnPhotoLike(s, [bands](FrameHost& h) { LightnessQuantize(h, bands); });
}
void BM_Channels(benchmark::State& s) {
  // The argument carries the mask as a plain integer; the registration joins two channels with |
  // to keep both.
  const ChannelMask kept = ChannelMask(s.range(0));
  RunOnPhotoLike(s, [kept](FrameHost& h) { IsolateChannels(h, kept); });
}

BENCHMARK(BM_Negative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LumaGrey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RgbCube)->Arg(1)->Arg(5)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Channels)
    ->Arg(ChannelRed)
    ->Arg(ChannelGreen | ChannelBlue)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gamma)->Arg(1)->Arg(10)->Arg(22)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lighten)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Darken)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContrastUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContrastDown)->Unit(benchmark::kMillisecond);
// 72 is also the variant BM_HueCold runs, as 5 is for BM_RgbCube, so those rows are the warm
// counterparts.
BENCHMARK(BM_Hue)->Arg(2)->Arg(72)->Arg(HueVariant8b)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Saturation)->Arg(2)->Arg(34)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lightness)->Arg(2)->Arg(34)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HslGrey)->Unit(benchmark::kMillisecond);
// The count is fixed because the library otherwise picks it from the timed part alone, and the
// untimed pass over the block would stretch the real duration far beyond that.
BENCHMARK(BM_NegativeCold)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HueCold)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RgbCubeCold)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HslGreyCold)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
