// The job shape of the neighbourhood filters. A filter reads MemImage and
// writes WorkImage in place, row after row, so its job begins by making
// WorkImage a copy of MemImage over the picture's extent; then the filter
// prepares what its rows read (Prepare), and the frame runs its rows.
#pragma once

#include <cstdint>

#include "image/frame.h"
#include "image/transfer.h"

class FilterJob : public FrameJob {
 public:
  JobExtent Begin(int32_t width, int32_t height) override {
    w = width;
    h = height;
    CopyMemToWork(w, h);
    Prepare();
    return {w, h};
  }

 protected:
  ~FilterJob() = default;
  virtual void Prepare() = 0;

  int32_t w = 0, h = 0;
};
