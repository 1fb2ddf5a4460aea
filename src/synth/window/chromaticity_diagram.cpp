#include "synth/window/chromaticity_diagram.h"

#include <algorithm>
#include <vector>

#include <QFont>
#include <QPainter>

#include "colour/chromaticity.h"
#include "image/window/picture_area.h"
#include "synth/chromaticity_planes.h"
#include "ui/surface.h"

namespace {

// White, with the title's top-left corner at (550, 20) in the default font,
// black on white, and the spectral locus; the plot then draws over it.
std::vector<uint32_t> TitledSurface(int32_t wd, int32_t hd, const char* title) {
  QImage surface = MakeSurface(wd, hd);
  surface.fill(Qt::white);
  {
    QPainter painter(&surface);
    painter.setFont(QFont());
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    const QString text = QString::fromUtf8(title);
    const QRect box = painter.fontMetrics().boundingRect(text);
    painter.drawText(QRect(550, 20, box.width() + 4, painter.fontMetrics().height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
  }
  std::vector<uint32_t> words(size_t(wd) * size_t(hd));
  for (int32_t y = 0; y < hd; ++y) {
    const uint32_t* row = SurfaceRow(surface, y);
    for (int32_t x = 0; x < wd; ++x) words[size_t(y) * wd + x] = row[x] & 0xFFFFFFu;
  }
  DrawSpectralLocus(words.data(), wd, hd);
  return words;
}

// The titled surface of each kind at the last size it was drawn: the text
// costs more than the copy, and the default font cannot change while the
// program runs.
const std::vector<uint32_t>& KeptTitledSurface(int32_t kind, int32_t wd, int32_t hd) {
  struct Kept {
    int32_t wd = 0, hd = 0;
    std::vector<uint32_t> words;
  };
  static Kept kept[3];
  Kept& k = kept[kind - 1];
  if (k.wd != wd || k.hd != hd || k.words.empty()) {
    k.words = TitledSurface(wd, hd, ChromaticityKindTable[kind - 1].title);
    k.wd = wd;
    k.hd = hd;
  }
  return k.words;
}

// The plot over the titled surface, shown on the picture area; its last
// column and row keep what they showed.
class TitledDiagram final : public ChromaticityPlanes {
 public:
  TitledDiagram(int32_t kind, PictureArea& picture)
      : ChromaticityPlanes(kind, DiagramThreads()), kind_(kind), picture_(picture) {}

 private:
  void StartSurface(std::vector<uint32_t>& words, int32_t wd, int32_t hd) override {
    words = KeptTitledSurface(kind_, wd, hd);
  }
  // Straight into the shown image and on screen before the frame unlocks
  // the panels, whose repaint would otherwise come first.
  void Show(const std::vector<uint32_t>& words, int32_t wd, int32_t hd) override {
    int32_t rows = 0, columns = wd;
    for (int32_t y = 0; y < hd; ++y) {
      int width = 0;
      uint32_t* row = picture_.ShownRowForWriting(y, width);
      if (!row) break;
      columns = std::min(wd, int32_t(width));
      const uint32_t* from = words.data() + size_t(y) * size_t(wd);
      for (int32_t x = 0; x < columns; ++x) row[x] = from[x] | 0xFF000000u;
      ++rows;
    }
    picture_.RepaintShown(columns, rows);
  }

  int32_t kind_;
  PictureArea& picture_;
};

}  // namespace

void DrawChromaticityDiagram(FrameHost& host, PictureArea& picture, int32_t kind) {
  if (kind < 1 || kind > 3) return;  // the title table has three rows
  TitledDiagram job(kind, picture);
  RunChromaticityDiagram(host, job);
}
