// A PNG decoded whole, for tests that compare a file with the pixels it
// should hold. The program never keeps a whole picture: its rows go through
// DecodePngRows straight into the views it shows, and this runs that very
// decode with a sink that keeps every row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/jpeg_codec.h"
#include "image/png_codec.h"

// The whole picture at its own size; colour (when given) receives the
// colour chunks. On failure returns false, leaves out unchanged and puts
// the message in error.
bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out, std::string& error,
               const PngLimits& limits = {}, PngColour* colour = nullptr);
