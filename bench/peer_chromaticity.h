// The chromaticity plot as the plainest loop, for the benchmark to compare
// against; compiled for the processor that builds it.
#pragma once

#include <cstdint>

void PeerChromaticityLoop(const double (&m)[3][3], uint32_t* words, int32_t wd, int32_t hd);
