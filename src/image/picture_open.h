// Opening a picture file of any kind the core decodes (JPEG, PNG) for the
// picture area: the kind is told by the file's first bytes, never by its
// name, and each kind gives the same OpenedPicture, so the fit, the views,
// the capture and the statistics do not know which file they came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/picture_load.h"

// TIFF and WebP are read by the window layer through Qt's image plugins;
// the core only tells them by their first bytes.
enum class PictureKind { Jpeg, Png, Tiff, WebP };

// Which colour profile the shown picture went through on its way to sRGB.
struct PictureColour {
  enum class Verdict {
    None,        // no profile: the samples are taken as sRGB
    Srgb,        // an sRGB profile or chunk: nothing to convert
    Converted,   // converted from profileName to sRGB
    Damaged,     // a profile that could not be used, ignored: shown as sRGB
  } verdict = Verdict::None;
  std::string profileName;
};

// A file that is not a PNG is read as a JPEG, whose decoder then says what
// it is not.
PictureKind KindOfFile(const uint8_t* start, size_t have);

// The start check of the file's kind (see CheckJpegStart, CheckPngStart).
bool CheckPictureStart(const uint8_t* start, size_t have, uint64_t fileSize, std::string& error);

// The views of a picture decoded whole elsewhere (TIFF, WebP), as a PNG
// open makes them.
OpenedPicture OpenDecodedPicture(const DecodedImage& full);

// OpenJpegPicture for either kind. A PNG is decoded whole once, and both
// views are made from that decode. An embedded profile (or a PNG's gamma
// and primaries) converts the views to sRGB after the fit: the transform
// then costs the same for a 60-megapixel photograph as for a small one. A
// CMYK file's profile is the exception: ink is converted row by row as it
// is decoded, before the fit, which averages colours, not ink.
// colour, when given, says which profile was applied.
bool OpenPicture(const uint8_t* data, size_t size, OpenedPicture& out, std::string& error,
                 PictureViews views = PictureViews::Both, PictureColour* colour = nullptr);

// DecodePictureView for either kind, converted as the open converted it.
bool DecodeView(const uint8_t* data, size_t size, const OpenedPicture& opened, bool stretch, DecodedImage& out,
                std::string& error);
