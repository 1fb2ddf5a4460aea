// Channel isolation.
#include "ops/channels.h"

#include "image/pixel.h"

void IsolateChannelsRow(int32_t kept, int32_t y, int32_t w) {
  const uint8_t keepR = kept & ChannelRed ? 0xFF : 0;
  const uint8_t keepG = kept & ChannelGreen ? 0xFF : 0;
  const uint8_t keepB = kept & ChannelBlue ? 0xFF : 0;
  for (int32_t x = 0; x < w; ++x) {
    const PixelRec& in = At(MemImage, x, y);
    SetPixel(At(WorkImage, x, y), in.r & keepR, in.g & keepG, in.b & keepB);
  }
}

void IsolateChannels(FrameHost& host, int32_t kept) {
  RunFrame(host, [kept](int32_t y, int32_t w) { IsolateChannelsRow(kept, y, w); });
}
