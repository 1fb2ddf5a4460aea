// The "&R-G-B" menu: the kept channels copied, the others set to 0.
#pragma once

#include <cstdint>

#include "image/frame.h"

// Bits of the set of kept channels.
enum ChannelMask : int32_t { ChannelRed = 1, ChannelGreen = 2, ChannelBlue = 4 };

// Row y of WorkImage over w columns.
void IsolateChannelsRow(int32_t kept, int32_t y, int32_t w);

// The isolation over the image, in the frame.
void IsolateChannels(FrameHost& host, int32_t kept);
