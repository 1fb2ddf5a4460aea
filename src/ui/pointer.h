// The pointer's place over a control in fractions of a logical pixel.
//
// Qt hands a control its mouse position rounded to whole logical pixels; on
// a scaled screen (several device pixels per logical pixel) a pointer on the
// right or lower half of a pixel would then name the next pixel. The
// window's own position of the event keeps the fraction; it is used when it
// agrees with the rounded one, which it always should.
#pragma once

#include <cmath>

#include <QMouseEvent>
#include <QPointF>
#include <QWidget>

inline QPointF PointerPosition(const QWidget* control, const QMouseEvent* event) {
  const QPointF rounded = event->position();
  const QPointF fine = event->scenePosition() - QPointF(control->mapTo(control->window(), QPoint(0, 0)));
  if (std::abs(fine.x() - rounded.x()) <= 0.5 && std::abs(fine.y() - rounded.y()) <= 0.5) return fine;
  return rounded;
}
