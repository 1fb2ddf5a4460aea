// Scaling a picture of colour words to another size, one axis after the
// other: an output pixel is the average of the source area it covers where
// the picture shrinks, and a linear blend of the two nearest source pixels
// where it grows. A flat colour stays exactly that colour.
#pragma once

#include <cstdint>

// Rows of colour words, stride words apart.
struct WordsView {
  const uint32_t* words = nullptr;
  int32_t stride = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Writes from, scaled to w x h, into to (rows stride words apart), each word
// with a top byte 0xFF.
void ResizeWords(const WordsView& from, uint32_t* to, int32_t stride, int32_t w, int32_t h);

// ResizeWords fed one source row at a time, top to bottom, for a decoder
// that delivers rows and need not keep the whole picture: the same taps
// added in the same order give the very same words. Holds one blended row
// for each output row still open (two when the picture shrinks).
class RowResizer {
 public:
  RowResizer(int32_t fromWidth, int32_t fromHeight, uint32_t* to, int32_t stride, int32_t w, int32_t h);
  ~RowResizer();
  RowResizer(const RowResizer&) = delete;
  RowResizer& operator=(const RowResizer&) = delete;
  // Source row y, in order from 0.
  void AddRow(const uint32_t* row);

 private:
  struct State;
  State* state_;
};
