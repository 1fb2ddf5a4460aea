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
