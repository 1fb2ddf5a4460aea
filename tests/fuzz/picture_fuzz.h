// The PNG reader's and the colour profile reader's entry for fuzzing: any
// bytes go through the open of a picture file as the program runs it (PNG
// or JPEG, with whatever profile they carry), and through the profile
// reader as if they were a profile; what comes out is checked. The same
// entry runs as a plain test over damaged and hostile files, and under
// libFuzzer when the project is configured with QUORVEL_FUZZ.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/png_codec.h"

// False when an opened picture breaks a promise (its sizes, its fit, its
// opaque pixels) or a refusal comes without a message.
bool FuzzOnePicture(const uint8_t* data, size_t size, const PngLimits& limits = {});

// The bytes as an ICC profile for RGB, grey and CMYK samples: either
// refused, or a transform that runs over a few words. False when a ready
// transform has no name.
bool FuzzOneProfile(const uint8_t* data, size_t size);
