// Comparing pictures of colour words channel by channel, for the tests of
// decoded and resampled pictures, where a few levels of difference are the
// codec's and not a fault.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

// The mean absolute difference per channel of R, G, B; huge when the sizes
// differ or there is nothing to compare.
inline double MeanError(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size() || a.empty()) return 1e9;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int c = 0; c < 3; ++c) sum += std::abs(int(a[i] >> (8 * c) & 255) - int(b[i] >> (8 * c) & 255));
  return sum / (3.0 * double(a.size()));
}
