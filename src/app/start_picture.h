// The built-in picture shown at start: a JPEG compiled into the program, so
// it is there whatever the program's folder holds.
#pragma once

#include <cstddef>
#include <cstdint>

const uint8_t* StartPictureJpeg();
size_t StartPictureJpegSize();
