// The one rounding rule of the program: to nearest, ties to even, in the
// default rounding mode (std::rint is inlined by GCC, std::round would round
// ties away from zero).
#pragma once

#include <cmath>
#include <cstdint>

inline int32_t Round(double x) { return static_cast<int32_t>(std::rint(x)); }
