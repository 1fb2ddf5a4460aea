// How an opened picture sizes the picture area: the frame panel PaImg1 is
// reset to 654 x 654 and then fitted to the picture's aspect ratio, so the
// longer side of the picture area (4 pixels less than the frame) is 650.
#pragma once

#include <cstdint>

struct FrameSize {
  int32_t width = 654;
  int32_t height = 654;
};

// The frame's size for a picture of w x h pixels, starting from 654 x 654.
FrameSize FitPictureArea(int32_t w, int32_t h);

// The picture area inside a frame side; a frame narrower than its border
// leaves no picture area at all.
inline int32_t AreaSide(int32_t frameSide) { return frameSide > 4 ? frameSide - 4 : 0; }
