// The fastest peers, measured in the same run as the work they are compared
// with: OpenCV's filter2D over the same picture as packed 8-bit RGB with the
// same 5 x 5 kernel, one thread (built only where OpenCV is found), and the
// chromaticity plot as one plain loop, the literal formula built for the
// processor it runs on. Each is set beside BM_Convolve and
// BM_ChromaticityDiagram with the same arguments.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "colour/chromaticity.h"
#include "filters/kernel.h"
#include "peer_chromaticity.h"
#include "photo_like.h"

#if defined(QUORVEL_HAVE_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

#if defined(QUORVEL_HAVE_OPENCV)
// Args: preset, as BM_Convolve's first. Zeros outside the picture, as the
// engine's padded planes.
void BM_PeerOpenCvFilter2D(benchmark::State& s) {
  cv::setNumThreads(1);
  const ConvKernel& k = PresetKernels[size_t(s.range(0) - 1)];
  cv::Mat kernel(5, 5, CV_32F);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) kernel.at<float>(r, c) = float(k[size_t(r * 5 + c)]);
  cv::Mat src(650, 650, CV_8UC3), dst;
  const auto& words = PhotoLikePicture();
  for (int y = 0; y < 650; ++y)
    for (int x = 0; x < 650; ++x) {
      const uint32_t w = words[size_t(y) * 650 + size_t(x)];
      src.at<cv::Vec3b>(y, x) = cv::Vec3b(uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16));
    }
  for (auto _ : s) {
    cv::filter2D(src, dst, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_CONSTANT);
    benchmark::DoNotOptimize(dst.data);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PeerOpenCvFilter2D)->Arg(25)->Arg(19)->Arg(6)->Arg(26)->Arg(8)->Arg(3)->Arg(17)
    ->Unit(benchmark::kMillisecond);
#endif

// Args: kind, as the diagram's.
void BM_PeerChromaticityLoop(benchmark::State& state) {
  std::vector<uint32_t> surface(649 * 649);
  const int32_t kind = int32_t(state.range(0));
  for (auto _ : state) {
    std::fill(surface.begin(), surface.end(), 0xFFFFFFu);
    DrawSpectralLocus(surface.data(), 649, 649);
    PeerChromaticityLoop(ChromaticityKindTable[kind - 1].m, surface.data(), 649, 649);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PeerChromaticityLoop)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
