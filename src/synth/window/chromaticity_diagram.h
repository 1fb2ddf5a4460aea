// The menu's chromaticity diagrams over the picture area: the plot's job
// with the window's part (the surface's title, shown on the picture area).
// The diagram is drawn on the picture area only: the image buffers, the
// statistics and the memorised image are left as they were.
#pragma once

#include <cstdint>

class FrameHost;
class PictureArea;

// kind 1 "CIE 1931", 2 "CIE sRGB D50 ", 3 "CIE sRGB D65".
void DrawChromaticityDiagram(FrameHost& host, PictureArea& picture, int32_t kind);
