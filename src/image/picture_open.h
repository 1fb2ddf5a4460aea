// Opening a picture file of any kind the core decodes (JPEG, PNG) for the
// picture area: the kind is told by the file's first bytes, never by its
// name, and each kind gives the same OpenedPicture, so the fit, the views,
// the capture and the statistics do not know which file they came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/picture_load.h"

enum class PictureKind { Jpeg, Png };

// A file that is not a PNG is read as a JPEG, whose decoder then says what
// it is not.
PictureKind KindOfFile(const uint8_t* start, size_t have);

// The start check of the file's kind (see CheckJpegStart, CheckPngStart).
bool CheckPictureStart(const uint8_t* start, size_t have, uint64_t fileSize, std::string& error);

// OpenJpegPicture for either kind. A PNG is decoded whole once, and both
// views are made from that decode.
bool OpenPicture(const uint8_t* data, size_t size, OpenedPicture& out, std::string& error,
                 PictureViews views = PictureViews::Both);

// DecodePictureView for either kind.
bool DecodeView(const uint8_t* data, size_t size, const OpenedPicture& opened, bool stretch, DecodedImage& out,
                std::string& error);
