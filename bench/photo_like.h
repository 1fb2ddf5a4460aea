// A 650 x 650 photograph-like picture shared by the benchmarks: smooth
// gradients with texture, so every hue and many saturations and lightnesses
// occur, with the neighbour-to-neighbour coherence of a real photograph.
#pragma once

#include <cstdint>
#include <vector>

// Colour words R + G * 256 + B * 65536 with a top byte 0xFF, row by row.
const std::vector<uint32_t>& PhotoLikePicture();
