// "Suppression des pixels isolés": an N x N square (N = 2..16) slides over
// the image with its top-left cell at each pixel in scan order; where every
// contour cell of the square is within Delta of that top-left colour word
// (compared as plain integers: a step of 1 in B weighs 65536), the whole
// square, inside included, takes that colour. Cells beyond the right or
// bottom edge are left out of both the test and the painting. The work is in
// place: MemImage is copied into WorkImage, and later squares see the
// squares already painted.
//
// The fast form works on a plane of colour words and a plane of painted
// marks. Which contour cell fails first does not change the outcome, so the
// contour is tested in the order the memory lies in. A row is final once its
// scan is over (squares reach only downwards); once the rows end, every
// record is written once, by bands of columns over the host's threads
// (FrameHost::RowThreads): the painted pixels of the rows
// that ran take their complete records, the others MemImage's, so that
// WorkImage needs no copy of MemImage first. The rows stay on one thread:
// every cell is painted again by the next rows, and rows in a wavefront on
// other processors spent more in fetching those cells from one another's
// caches than the loop itself costs.
#pragma once

#include <cstdint>

#include "image/frame.h"

constexpr int32_t DeltaAtStart = 1000;

// The removal over the image extent, in the frame without locking the panels
// and with its progress counted over H - 1. Delta is read at every row: the
// list that sets it stays usable while the removal runs. N outside 2..16
// does nothing.
void RemoveIsolatedPixels(FrameHost& host, int32_t n, const int32_t& delta);

// The "Delta" list ComboBox2 and the size list ComboBox6.
constexpr int32_t DeltaItems[5] = {0, 500, 1000, 1500, 2000};
constexpr int32_t DeltaDefaultIndex = 2;
constexpr const char* SquareItems[15] = {
    "4, 2x2 px",     "9, 3x3 px",     "16, 4x4 px",    "25, 5x5 px",    "36, 6x6 px",
    "49, 7x7 px",    "64, 8x8 px",    "81, 9x9 px",    "100, 10x10 px", "121, 11x11 px",
    "144, 12x12 px", "169, 13x13 px", "196, 14x14 px", "225, 15x15 px", "256, 16x16 px"};
