// The one loop every synthetic image runs in. A generator is a small routine
// per row over running values; the loop reads the picture's W x H, decides the
// drawn extent (one column short, and for most images one row short too),
// handles window events after each row when the image asks for it, and paints
// WorkImage over the drawn extent. Synthetic images run outside the operation
// frame: nothing is locked and no progress is shown.
#pragma once

#include <cstdint>

#include "image/frame.h"

// The drawn extent of a synthetic image, from the picture's W x H.
enum class DrawnSize {
  ColumnAndRowShort,  // (W - 1) x (H - 1)
  ColumnShort,        // (W - 1) x H
};

enum class RowEvents {
  AfterEachRow,  // window events handled after every row
  None,          // drawn in one pass, events only once it is shown
};

class SyntheticRows {
 public:
  // Called once before the first row with the picture's W x H (both at least 2).
  virtual void Start(int32_t w, int32_t h) = 0;
  // Writes row y of WorkImage over columns 0 .. columns - 1.
  virtual void Row(int32_t y, int32_t columns) = 0;

 protected:
  ~SyntheticRows() = default;
};

// Draws and paints the image. A picture less than two pixels wide or high has
// no step to divide by: nothing is drawn or painted and the result is false.
bool DrawSynthetic(FrameHost& host, DrawnSize size, RowEvents events, SyntheticRows& rows);
