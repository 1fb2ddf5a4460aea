#include "image/window/work_painter.h"

#include <algorithm>
#include <utility>

#include "image/transfer.h"
#include "image/window/picture_area.h"
#include "ui/command_guard.h"
#include "ui/surface.h"

void WorkPainter::RowFinished(int32_t y, int32_t w) {
  // Only under a command: no other command can then write WorkImage or the
  // shown image between a row and the painting.
  if (y == 0) {
    const QImage& shown = picture_.Shown();
    finishing_ = CommandGuard::Running() && !shown.isNull() && w == shown.width();
    finishedRows_ = 0;
    if (finishing_ && (finished_.size() != shown.size() || finished_.format() != shown.format()))
      finished_ = QImage(shown.size(), shown.format());
  }
  if (!finishing_ || y != finishedRows_ || y >= finished_.height()) {
    finishing_ = false;
    return;
  }
  PaintBufferRow(SurfaceRow(finished_, y), y, w);
  ++finishedRows_;
}

void WorkPainter::Paint(int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return;
  const bool finished = std::exchange(finishing_, false) && finishedRows_ == h && finished_.width() == w &&
                        finished_.height() == h;
  if (finished && picture_.SwapShown(finished_)) {
    picture_.RepaintShown(w, h);
    return;
  }
  // Straight into the shown image, then on screen at once: no surface of its
  // own and no second copy. A millisecond's work, with no events inside.
  for (int32_t y = 0; y < h; ++y) {
    int width = 0;
    if (uint32_t* row = picture_.ShownRowForWriting(y, width)) PaintBufferRow(row, y, std::min(w, width));
  }
  picture_.RepaintShown(w, h);
}
