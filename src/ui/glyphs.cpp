// Simple line drawings, 20 x 20.
#include "ui/glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

// Paints one picture per kind with QPainter on a small pixmap and returns it as an icon. The thin
// dark pen and the antialiasing are set once before the switch; each case then picks its brushes,
// or drops the pen, and lays its shapes from back to front, so a later shape covers an earlier
// one. Nothing is kept between calls: each call paints afresh, and the QGuiApplication must exist
// first, as QPixmap requires.
QIcon Glyph(GlyphKind kind) {
  QPixmap pixmap(20, 20);
  // A new pixmap holds undefined pixels, so it is cleared before anything is drawn over it.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 1.2));
  switch (kind) {
    case GlyphKind::Recall:  // a framed landscape with a return arrow
      p.setBrush(QColor(170, 210, 240));
      p.drawRect(2, 3, 16, 13);
      p.setBrush(QColor(90, 160, 80));
      p.drawPolygon(QPolygonF({QPointF(3, 15), QPointF(8, 8), QPointF(12, 13), QPointF(14, 10),
                               QPointF(17, 15)}));
      p.setBrush(QColor(240, 200, 60));
      p.drawEllipse(QPointF(14, 6.5), 1.8, 1.8);
      break;
    case GlyphKind::Memorise:  // a disk
      p.setBrush(QColor(90, 120, 200));
      p.drawRect(3, 3, 14, 14);
      p.setBrush(Qt::white);
      p.drawRect(6, 3, 8, 5);
      p.drawRect(5, 11, 10, 6);
      break;
    case GlyphKind::Histogram: {  // bars
      const int heights[] = {5, 9, 14, 11, 7, 12};
      p.setPen(Qt::NoPen);
      for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor::fromHsv(i * 50, 180, 200));
        // Bars stand on y = 18, two wide at a step of three: i = 2, of height 14, starts at x = 8,
        // y = 4.
        p.drawRect(2 + i * 3, 18 - heights[i], 2, heights[i]);
      }
      break;
    }
    case GlyphKind::Open:  // a folder
      p.setBrush(QColor(240, 200, 90));
      p.drawPolygon(QPolygonF({QPointF(2, 5), QPointF(8, 5), QPointF(10, 7), QPointF(18, 7),
                               QPointF(18, 16), QPointF(2, 16)}));
      break;
    case GlyphKind::Save:  // a disk with an arrow down
      p.setBrush(QColor(80, 150, 90));
      p.drawRect(3, 3, 14, 14);
      p.setBrush(Qt::white);
      p.drawRect(5, 11, 10, 6);
      p.drawLine(QPointF(10, 4), QPointF(10, 9));
      p.drawLine(QPointF(7.5, 6.5), QPointF(10, 9));
      p.drawLine(QPointF(12.5, 6.5), QPointF(10, 9));
      break;
  }
  // The painter lets go of the pixmap before the icon takes it.
  p.end();
  return QIcon(pixmap);
}
