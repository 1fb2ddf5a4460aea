// The available screen area and the nudge that brings a window onto it.
#include "ui/screen_fit.h"

#include <algorithm>
#include <climits>

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

namespace {

// Moves a window so that its frame, not just its client area, lies on a screen's available area.
// The frame is the window's size grown by its margins, a screen is chosen by the frame's centre,
// and each axis is then nudged on its own. The window is moved only when the result differs from
// where it stands.
QMargins FrameMargins(const QWidget* window) {
  const QRect frame = window->frameGeometry(), client = window->geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

const QScreen* NearestScreen(const QRect& frame) {
  // Null when the centre lies on no screen, as in a gap between two; the nearest is then sought by
  // squared distance.
  if (const QScreen* at = QGuiApplication::screenAt(frame.center())) return at;
  const QScreen* nearest = QGuiApplication::primaryScreen();
  long best = LONG_MAX;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->availableGeometry();
    // Zero while the centre is within the area's span; with columns 0 to 1919, a centre at 2000
    // gives 81.
    const long dx = std::max({area.left() - frame.center().x(), frame.center().x() - area.right(), 0});
    const long dy = std::max({area.top() - frame.center().y(), frame.center().y() - area.bottom(), 0});
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = screen;
    }
  }
  return nearest;
}

// Shifts [start, start + length) into [low, high); the start wins when it cannot fit.
int Nudge(int start, int length, int low, int high) {
  // In [0, 1920), start 1800 with length 300 becomes 1620; length 2000 gives -80, which the next
  // line raises to 0.
  if (start + length > high) start = high - length;
  return std::max(start, low);
}

}  // namespace

void KeepOnAvailableScreen(QWidget* window) {
  if (!window) return;
  QMargins margins = FrameMargins(window);
  // No margins on a hidden window may only mean that its frame is not made yet.
  if (margins.isNull() && !window->isVisible()) {
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (owner && owner->isVisible()) margins = FrameMargins(owner);
  }
  const QPoint corner = window->pos();  // the frame's top-left corner
  const QRect frame(corner, window->size().grownBy(margins));
  const QScreen* screen = NearestScreen(frame);
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // QRect's right and bottom are the last pixels inside, so one is added for the open end that
  // Nudge takes.
  const QPoint moved(Nudge(frame.x(), frame.width(), area.left(), area.right() + 1),
                     Nudge(frame.y(), frame.height(), area.top(), area.bottom() + 1));
  if (moved != corner) window->move(moved);
}
