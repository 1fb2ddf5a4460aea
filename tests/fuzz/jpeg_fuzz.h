// The decoder's entry for fuzzing: any bytes go through the open of a
// picture file as the program runs it, and what comes out is checked. The
// same entry runs as a plain test over damaged and hostile files, and under
// libFuzzer when the project is configured with QUORVEL_FUZZ.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/jpeg_codec.h"

// False when an opened picture breaks a promise of the decoder (its sizes,
// its fit, its opaque pixels) or a refusal comes without a message.
bool FuzzOneJpeg(const uint8_t* data, size_t size, const JpegLimits& limits = {});
