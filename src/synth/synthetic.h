// The job shape of every synthetic image. A generator is a small routine per
// row over running values; its job decides the drawn extent from the
// picture's W x H (one column short, and for most images one row short too)
// and the frame runs the rows and paints WorkImage over that extent.
// Synthetic images lock nothing and show no progress (SyntheticRows);
// a chart is drawn in one pass, events only once it is shown (ChartRows).
#pragma once

#include <cstdint>

#include "image/frame.h"

// The drawn extent of a synthetic image, from the picture's W x H.
enum class DrawnSize {
  ColumnAndRowShort,  // (W - 1) x (H - 1)
  ColumnShort,        // (W - 1) x H
};

class SyntheticJob : public FrameJob {
 public:
  explicit SyntheticJob(DrawnSize size) : size_(size) {}
  JobExtent Begin(int32_t w, int32_t h) final;

 protected:
  ~SyntheticJob() = default;
  // Called once before the first row with the picture's W x H (both at least 2).
  virtual void Start(int32_t w, int32_t h) = 0;

  int32_t columns = 0;  // each row writes columns 0 .. columns - 1 of WorkImage

 private:
  DrawnSize size_;
};

// Draws and paints the image. A picture less than two pixels wide or high has
// no step to divide by: nothing is drawn or painted and the result is false.
bool DrawSynthetic(FrameHost& host, SyntheticJob& job, const JobPolicy& policy);
