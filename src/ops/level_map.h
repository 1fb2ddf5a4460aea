// A map of channel levels, 0..255 to 0..255, applied to R, G and B alike:
// the row work shared by the RGB cube, the tone curves and gamma. The map is
// filled once per run, so a curve costs 256 evaluations whatever the image.
#pragma once

#include <array>
#include <cstdint>

#include "image/frame.h"

using LevelMap = std::array<uint8_t, 256>;

// Row y of WorkImage over w columns from the colour words of its pixels:
// the words, their bytes and their RgbToHsl, a row at a time.
void WriteColourRow(int32_t y, const uint32_t* colours, int32_t w);

// Row y of WorkImage over w columns: each channel of MemImage through the map.
void MapLevelsRow(const LevelMap& map, int32_t y, int32_t w);

// The map over the whole image, in the operation frame.
void RunLevelMap(FrameHost& host, const LevelMap& map);
