// Channel isolation.
#include "ops/channels.h"

#include "image/pixel.h"
#include "ops/level_map.h"

void IsolateChannelsRow(ChannelMask kept, int32_t y, int32_t w) {
  if (w <= 0) return;
  if (w > MaxSide) w = MaxSide;
  // The kept channels' bytes of the colour word, which holds R, G and B.
  const uint32_t keep = ColourWord(Keeps(kept, ChannelRed) ? 0xFF : 0, Keeps(kept, ChannelGreen) ? 0xFF : 0,
                                   Keeps(kept, ChannelBlue) ? 0xFF : 0);
  uint32_t colours[MaxSide];
  const PixelRec* in = &At(MemImage, 0, y);
  for (int32_t x = 0; x < w; ++x) {
    const PixelRec& p = in[x * MaxSide];
    __builtin_prefetch(&p + kAhead);
    colours[x] = p.colour & keep;
  }
  WriteColourRow(y, colours, w);
}

void IsolateChannels(FrameHost& host, ChannelMask kept) {
  // One kept channel gives 256 colours: their whole records once.
  LevelMap keep, drop;
  for (int32_t v = 0; v < 256; ++v) keep[v] = uint8_t(v);
  drop.fill(0);
  RecordTable table;
  if (MakeRecordTable(Keeps(kept, ChannelRed) ? keep : drop, Keeps(kept, ChannelGreen) ? keep : drop,
                      Keeps(kept, ChannelBlue) ? keep : drop, table)) {
    RunRows(host, [&table](int32_t y, int32_t w) { RecordTableRow(table, y, w); }, PerPixelRows);
    return;
  }
  RunRows(host, [kept](int32_t y, int32_t w) { IsolateChannelsRow(kept, y, w); }, PerPixelRows);
}
