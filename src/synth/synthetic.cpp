// The drawn extent of the synthetic images.
#include "synth/synthetic.h"

#include <algorithm>

#include "image/pixel.h"

// The clamp is why a caller must take the drawn size from the result, not from the picture.
JobExtent SyntheticJob::Begin(int32_t w, int32_t h) {
  w = std::min(w, MaxSide);
  h = std::min(h, MaxSide);
  // Set before Start, which may already read it.
  columns = w - 1;
  Start(w, h);
  return {columns, size_ == DrawnSize::ColumnShort ? h : h - 1};
}

bool DrawSynthetic(FrameHost& host, SyntheticJob& job, const JobPolicy& policy) {
  // Clamped as in Begin, so Start gets at least 2 on both sides.
  if (std::min(host.ImageWidth(), MaxSide) < 2 || std::min(host.ImageHeight(), MaxSide) < 2) return false;
  RunJob(host, job, policy);
  return true;
}
