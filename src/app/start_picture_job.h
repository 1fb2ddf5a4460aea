// The built-in picture, decoded and rendered at the picture area's start
// size on a thread of its own that main() starts before the toolkit: the
// window thread spends that time building the windows, and takes the
// finished picture when the picture area is made. The same decode and the
// same render run, so the bytes are those the window thread would make.
#pragma once

#include <cstdint>
#include <string>

#include "image/jpeg_codec.h"

struct StartPictureRender {
  bool decoded = false;  // false: `error` says why
  std::string error;
  DecodedImage picture;  // the decoded picture
  DecodedImage shown;    // rendered over w x h by the stretch rule, stretch on; empty if not asked
  // `shown` in the screen's word order (0xFFRRGGBB), so that its first paint
  // only copies it.
  DecodedImage screen;
};

// Starts the decode and the render at w x h, once.
void BeginStartPicture(int32_t w, int32_t h);
// The picture, rendered at w x h: the begun one when it was begun at that
// size (waiting for it), otherwise decoded now, and its render left out if
// the size differs. Each begun picture is taken once.
StartPictureRender TakeStartPicture(int32_t w, int32_t h);
