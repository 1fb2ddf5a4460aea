// A 650 x 650 photograph-like picture shared by the benchmarks: smooth
// gradients with texture, so every hue and many saturations and lightnesses
// occur, with the neighbour-to-neighbour coherence of a real photograph.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "image/frame.h"

// Colour words R + G * 256 + B * 65536 with a top byte 0xFF, row by row.
const std::vector<uint32_t>& PhotoLikePicture();

// The picture loaded as a file is: into MemImage and WorkImage.
void LoadPhotoLike();

// `op` run over and over in the operation frame on the loaded picture, with a
// host that has no windows.
template <typename Op>
void RunOnPhotoLike(benchmark::State& state, const Op& op) {
  LoadPhotoLike();
  NullHost host(650, 650);
  for (auto _ : state) {
    op(host);
    benchmark::ClobberMemory();
  }
}
