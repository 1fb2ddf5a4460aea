// The shared loop of the synthetic images.
#include "synth/synthetic.h"

#include <algorithm>

#include "image/pixel.h"

bool DrawSynthetic(FrameHost& host, DrawnSize size, RowEvents events, SyntheticRows& rows) {
  const int32_t w = std::min(host.ImageWidth(), MaxSide);
  const int32_t h = std::min(host.ImageHeight(), MaxSide);
  if (w < 2 || h < 2) return false;
  const int32_t columns = w - 1;
  const int32_t drawnRows = size == DrawnSize::ColumnShort ? h : h - 1;
  rows.Start(w, h);
  for (int32_t y = 0; y < drawnRows; ++y) {
    rows.Row(y, columns);
    // The program is closing: what is drawn stays in WorkImage, unshown.
    if (events == RowEvents::AfterEachRow && !host.ProcessEvents()) return true;
  }
  host.PaintWorkImage(columns, drawnRows);
  return true;
}
