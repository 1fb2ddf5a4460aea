// The synthetic images on a 650 x 650 picture: every gradient kind, every hue
// band and both colour charts, drawn into WorkImage (the paint is the host's).
#include <benchmark/benchmark.h>

#include "image/frame.h"
#include "image/pixel.h"
#include "synth/colour_chart.h"
#include "synth/gradients.h"

namespace {

void BM_HslGradient(benchmark::State& state) {
  NullHost host(650, 650);
  const int32_t kind = int32_t(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(HslGradient(host, kind));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HslGradient)->DenseRange(1, 12)->Unit(benchmark::kMillisecond);

void BM_HueLightnessBand(benchmark::State& state) {
  NullHost host(650, 650);
  const int32_t base = int32_t(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(HueLightnessBand(host, base));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HueLightnessBand)->DenseRange(0, 300, 60)->Unit(benchmark::kMillisecond);

void BM_ColourChart(benchmark::State& state) {
  NullHost host(650, 650);
  const int32_t layout = int32_t(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(ColourChart(host, layout));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ColourChart)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
