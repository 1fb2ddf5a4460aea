// The three buffers: plain global data, zero at start, never reallocated.
#include "image/pixel.h"

ImageBuffer OrigImage{};
ImageBuffer MemImage{};
ImageBuffer WorkImage{};
