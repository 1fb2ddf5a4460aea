// WorkImage onto the picture area: the window's side of the frame's last
// step. The rows of a per-pixel operation are taken as they are computed,
// while they are in the cache, into an image of the shown size; when they
// cover the shown image it is swapped in whole. Any other painting writes
// WorkImage's colour words straight into the shown image.
#pragma once

#include <cstdint>

#include <QImage>

class PictureArea;

class WorkPainter {
 public:
  explicit WorkPainter(PictureArea& picture) : picture_(picture) {}

  // Row y of WorkImage is final (rows come in order from 0).
  void RowFinished(int32_t y, int32_t w);
  // WorkImage over w x h on screen.
  void Paint(int32_t w, int32_t h);

 private:
  PictureArea& picture_;
  QImage finished_;
  int32_t finishedRows_ = 0;
  bool finishing_ = false;
};
