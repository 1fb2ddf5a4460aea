#include "synth/window/chromaticity_diagram.h"

#include <vector>

#include <QFont>
#include <QPainter>

#include "colour/chromaticity.h"
#include "image/frame.h"
#include "image/window/picture_area.h"
#include "ui/surface.h"

namespace {

// White, with the title's top-left corner at (550, 20) in the default font,
// black on white; the plot then draws over it.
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
  return words;
}

}  // namespace

void DrawChromaticityDiagram(FrameHost& host, PictureArea& picture, int32_t kind) {
  if (kind < 1 || kind > 3) return;
  host.SetControlsEnabled(false);
  const int32_t wd = host.ImageWidth() - 1, hd = host.ImageHeight() - 1;
  ProgressStart(host);
  host.ShowProgress();
  const bool drawable = wd > 0 && hd > 0;
  std::vector<uint32_t> words;
  if (drawable) {
    words = TitledSurface(wd, hd, ChromaticityKindTable[kind - 1].title);
    DrawSpectralLocus(words.data(), wd, hd);
  }
  PlotChromaticity(host, kind, words.data(), drawable ? wd : 0, drawable ? hd : 0);
  // The last column and row of the picture keep what they showed.
  if (drawable) picture.ShowSurface(SurfaceFromWords(words.data(), wd, hd));
  host.HideProgress();
  host.SetControlsEnabled(true);
}
