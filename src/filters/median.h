// The "Médian Cut" filter: every pixel becomes the median colour word of the
// N x N square centred on it (N = 3, 5, 7, 9, 11), cells outside the image
// counting as black. The colour words are compared as integers, so the order
// is B first, then G, then R. The filter works in place: MemImage is copied
// into WorkImage, whose windows then see the filtered colours at every
// position earlier in scan order (rows above, pixels to the left).
//
// The fast form keeps, for the window at hand, counts of its colours and
// selects the median from them; the counts follow the window as it slides
// along a row and take each written pixel at once, so they always describe
// the window as the in-place scan sees it. Colours are counted by their rank
// among the colours of the picture (and black): every output is a colour of
// its window, so no other colour ever occurs.
#pragma once

#include <cstdint>

#include "image/frame.h"

// The filter over the image extent, in the frame. N outside 3..11 or even
// does nothing. The rows are shared out over the given number of threads
// (at most one a row), each row following the one above at the window's
// reach, with the same pixels as the single scan; the frame's thread is one
// of them, computing its rows between its event pumps and progress cells.
void MedianFilter(FrameHost& host, int32_t n, int32_t threads);
// With MedianThreads() threads.
void MedianFilter(FrameHost& host, int32_t n);

constexpr int32_t kMaxMedianThreads = 4;
// The processors the program may run on less one, from 1 to
// kMaxMedianThreads, the window thread among them.
int32_t MedianThreads();

// The "Médian Cut" buttons from left to right: object name, caption and the
// window size their click filters with.
struct MedianButton {
  const char* name;
  const char* caption;
  int32_t n;
};
constexpr MedianButton MedianButtons[5] = {{"SpeedButton10", "3", 3},
                                           {"SpeedButton13", "5", 5},
                                           {"SpeedButton15", "7", 7},
                                           {"SpeedButton17", "9", 9},
                                           {"SpeedButton14", "11", 11}};
