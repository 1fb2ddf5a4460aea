// The operation frame of the neighbourhood filters.
#pragma once

#include <cstdint>

#include "image/frame.h"
#include "image/transfer.h"

// `run` row by row in the operation frame. Before the first row, inside the
// frame as the filters have always done it, the run learns the picture's
// extent, WorkImage becomes a copy of MemImage over it and the run prepares
// what its rows read. Run has w, h, Prepare() and Row(y).
template <typename Run>
void RunFilterFrame(FrameHost& host, Run& run, FrameOptions options = {}) {
  RunFrame(
      host,
      [&run, &host](int32_t y, int32_t w) {
        if (y == 0) {
          run.w = w;
          run.h = host.ImageHeight();
          CopyMemToWork(run.w, run.h, host);
          run.Prepare();
        }
        run.Row(y);
      },
      options);
}
