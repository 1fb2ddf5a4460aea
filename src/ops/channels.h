// The "&R-G-B" menu: the kept channels copied, the others set to 0.
#pragma once

#include <cstdint>

#include "image/frame.h"

// The set of kept channels, one bit each; ChannelRed | ChannelBlue is a set
// too. The menu's table keeps its entries' sets as plain integers, which the
// enumerators become without a cast.
enum ChannelMask : int32_t { ChannelRed = 1, ChannelGreen = 2, ChannelBlue = 4 };

constexpr ChannelMask operator|(ChannelMask a, ChannelMask b) { return ChannelMask(int32_t(a) | int32_t(b)); }

// Whether the set keeps the one channel.
constexpr bool Keeps(ChannelMask kept, ChannelMask channel) { return (int32_t(kept) & int32_t(channel)) != 0; }

// Row y of WorkImage over w columns.
void IsolateChannelsRow(ChannelMask kept, int32_t y, int32_t w);

// The isolation over the image, in the frame.
void IsolateChannels(FrameHost& host, ChannelMask kept);
