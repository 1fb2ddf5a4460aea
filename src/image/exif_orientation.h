// Upright camera photos. A camera or phone stores the sensor's pixels as
// they came and writes in the EXIF block (APP1) how they are to be turned
// for viewing: the orientation tag, 1 (as stored) to 8. The opened picture
// is turned before anything else sees it, so it is fitted, shown, captured
// and saved upright. A damaged or absurd EXIF block reads as 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/jpeg_codec.h"

// The orientation tag of IFD0 of the first EXIF block, 1 to 8; 1 when the
// file has none, or when anything on the way to it is out of bounds or
// malformed. Reads only the markers before the scan data.
int32_t FindExifOrientation(const uint8_t* data, size_t size);

// Whether the orientation swaps width and height (5 to 8).
inline bool SwapsSides(int32_t orientation) { return orientation >= 5 && orientation <= 8; }

// The stored pixel that shows at (x, y) of the upright picture, for a stored
// picture of w x h.
void StoredPixelOf(int32_t orientation, int32_t w, int32_t h, int32_t x, int32_t y, int32_t& sx, int32_t& sy);

// The upright picture of a whole stored picture.
DecodedImage Upright(const DecodedImage& stored, int32_t orientation);

// The stored rectangle that becomes the top-left w x h of the upright
// picture (w x h at most the upright size), for a stored picture of
// storedW x storedH: its first column and row and its size.
struct StoredRegion {
  int32_t x = 0, y = 0, w = 0, h = 0;
};
StoredRegion StoredRegionOf(int32_t orientation, int32_t storedW, int32_t storedH, int32_t w, int32_t h);

// The upright w x h top-left of a picture, from the stored region
// StoredRegionOf gave (decoded as region.w x region.h pixels).
DecodedImage UprightRegion(const DecodedImage& region, const StoredRegion& at, int32_t storedW, int32_t storedH,
                           int32_t orientation, int32_t w, int32_t h);
