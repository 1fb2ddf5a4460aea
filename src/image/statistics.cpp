// One pass over the image for the six means and the three count tables.
#include "image/statistics.h"

#include "colour/round.h"

const ImageBuffer& BufferByNumber(int32_t buffer) {
  switch (buffer) {
    case 2: return MemImage;
    case 3: return WorkImage;
    default: return OrigImage;
  }
}

void MeasureImage(const ImageBuffer& buffer, int32_t w, int32_t h, EventPump& pump, Statistics& out) {
  out = Statistics{};
  double lumSum = 0.0, lSum = 0.0;
  uint32_t rSum = 0, gSum = 0, bSum = 0;
  int32_t n = 0;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const PixelRec& p = At(buffer, x, y);
      lumSum += LumSRGB(p.r, p.g, p.b);
      lSum += p.l;
      if (p.h >= 0 && p.h <= 360) ++out.hueCounts[p.h];
      if (p.s >= 0 && p.s <= 100) ++out.satCounts[p.s];
      if (p.l >= 0 && p.l <= 100) ++out.lightCounts[p.l];
      rSum += p.r;
      gSum += p.g;
      bSum += p.b;
      ++n;
    }
    if (!pump.ProcessEvents()) break;
  }
  out.n = n;
  if (n == 0) return;
  out.lumRgb = Round(lumSum / n);
  out.lumHsl = Round(lSum / n);
  out.moyR = uint8_t(Round(double(rSum) / n));
  out.moyG = uint8_t(Round(double(gSum) / n));
  out.moyB = uint8_t(Round(double(bSum) / n));
  out.moyY = Round(LumSRGB(out.moyR, out.moyG, out.moyB));
}
