// The colour conversions on the photograph-like picture.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "colour/chromaticity.h"
#include "synth/chromaticity_planes.h"
#include "colour/converter.h"
#include "colour/cpu_form.h"
#include "colour/hsl.h"
#include "photo_like.h"

namespace {

// H, S, L of every pixel, as the buffers hold them.
std::vector<Hsl> PictureHsl() {
  std::vector<Hsl> out;
  for (uint32_t c : PhotoLikePicture()) {
    Hsl p;
    RgbToHsl(c & 255, (c >> 8) & 255, (c >> 16) & 255, p.h, p.s, p.l);
    out.push_back(p);
  }
  return out;
}

void BM_HslToRgbAllPixels(benchmark::State& state) {
  const std::vector<Hsl> pixels = PictureHsl();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const Hsl& p : pixels) {
      uint8_t r, g, b;
      HslToRgb(p.h, p.s, p.l, r, g, b);
      sum += r + g + b;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(pixels.size()));
}
BENCHMARK(BM_HslToRgbAllPixels)->Unit(benchmark::kMillisecond);

// The whole plot of one diagram on the full picture, without the window's
// part, on one thread (the peer's terms) and shared among up to four (Arg 0:
// as the program runs it; pin it to four cores to measure that).
void BM_ChromaticityDiagram(benchmark::State& state) {
  NullHost host(650, 650);
  const int32_t threads = state.range(0) == 0 ? DiagramThreads() : int32_t(state.range(0));
  for (auto _ : state) {
    // The job's own surface: white, with the locus.
    ChromaticityPlanes job(3, threads);
    RunChromaticityDiagram(host, job);
    benchmark::DoNotOptimize(job.Words().data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ChromaticityDiagram)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// One recalculation of the converter: the chain and its thirty texts.
void BM_RecalculateConverter(benchmark::State& state) {
  ConverterTexts texts;
  for (auto _ : state) {
    RecalculateConverter("11", "111", "222", 0, 13, texts);
    benchmark::DoNotOptimize(texts);
  }
}
BENCHMARK(BM_RecalculateConverter)->Unit(benchmark::kMicrosecond);

void BM_HueLightnessChart(benchmark::State& state) {
  std::vector<uint32_t> chart(HueChartWidth * HueChartHeight);
  for (auto _ : state) {
    DrawHueLightnessChart(chart.data(), HueChartWidth, HueChartHeight);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HueLightnessChart)->Unit(benchmark::kMillisecond);

void BM_LightnessBar(benchmark::State& state) {
  std::vector<uint32_t> bar(LightnessBarWidth * LightnessBarHeight);
  for (auto _ : state) {
    DrawLightnessBar(bar.data(), LightnessBarWidth, LightnessBarHeight, 130, 183, 200);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LightnessBar)->Unit(benchmark::kMicrosecond);
// RgbToHsl a row of 650 colours at a time, as the operations and the
// capture call it: Arg 0 the dispatched form, 1 scalar, 2 eight lanes (AVX2),
// 3 sixteen lanes (AVX-512), the last two where the processor has them.
void BM_RgbToHslRowAllPixels(benchmark::State& state) {
  const int form = int(state.range(0));
  if (form > 0 && CpuForm(form - 1) > MachineCpuForm()) return state.SkipWithError("not on this processor");
  const auto& pic = PhotoLikePicture();
  std::vector<int32_t> h(650), s(650), l(650);
  for (auto _ : state) {
    for (size_t row = 0; row + 650 <= pic.size(); row += 650) {
      if (form == 0)
        RgbToHslRow(pic.data() + row, 650, h.data(), s.data(), l.data());
      else
        RgbToHslRowAs(CpuForm(form - 1), pic.data() + row, 650, h.data(), s.data(), l.data());
      benchmark::DoNotOptimize(h.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(pic.size()));
}
BENCHMARK(BM_RgbToHslRowAllPixels)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// HslToRgb a row of 650 at a time, as the hue, saturation and lightness
// reductions call it: Arg 0 dispatched, 1 scalar, 2 eight lanes (AVX2),
// 3 sixteen lanes (AVX-512).
void BM_HslToRgbRowAllPixels(benchmark::State& state) {
  const int form = int(state.range(0));
  if (form > 0 && CpuForm(form - 1) > MachineCpuForm()) return state.SkipWithError("not on this processor");
  std::vector<int32_t> h, s, l;
  for (const Hsl& p : PictureHsl()) {
    h.push_back(p.h);
    s.push_back(p.s);
    l.push_back(p.l);
  }
  std::vector<uint32_t> colours(650);
  for (auto _ : state) {
    for (size_t row = 0; row + 650 <= h.size(); row += 650) {
      if (form == 0)
        HslToRgbRow(&h[row], &s[row], &l[row], 650, colours.data());
      else
        HslToRgbRowAs(CpuForm(form - 1), &h[row], &s[row], &l[row], 650, colours.data());
      benchmark::DoNotOptimize(colours.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(h.size()));
}
BENCHMARK(BM_HslToRgbRowAllPixels)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);


}  // namespace
