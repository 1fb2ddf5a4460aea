// The one rounding rule of the program: to nearest, ties to even, in the
// default rounding mode (std::rint is inlined by GCC, std::round would round
// ties away from zero). Tables built at compile time round by the same rule
// through an exact split into whole and fractional parts, since std::rint
// cannot be evaluated in a constant expression.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

constexpr int32_t Round(double x) {
  if (std::is_constant_evaluated()) {
    // For |x| < 2^31 the truncation and the difference x - whole are exact.
    int64_t whole = static_cast<int64_t>(x);
    const double frac = x - static_cast<double>(whole);
    const bool odd = (whole & 1) != 0;
    if (frac > 0.5 || (frac == 0.5 && odd)) ++whole;
    if (frac < -0.5 || (frac == -0.5 && odd)) --whole;
    return static_cast<int32_t>(whole);
  }
  return static_cast<int32_t>(std::rint(x));
}
