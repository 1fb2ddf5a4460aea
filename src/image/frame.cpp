// The frame every image operation runs in, and the 42-cell progress.
#include "image/frame.h"

#include "colour/round.h"
#include "image/pixel.h"

const std::array<ProgressColour, ProgressCells> ProgressColours = {{
    {201, 130, 134}, {201, 130, 128}, {199, 132, 113}, {198, 132, 116}, {199, 133, 109},
    {198, 135, 100}, {192, 138, 94},  {187, 140, 86},  {179, 144, 76},  {173, 146, 75},
    {167, 149, 75},  {160, 151, 72},  {151, 154, 77},  {140, 156, 85},  {127, 158, 98},
    {117, 159, 111}, {101, 161, 123}, {93, 162, 134},  {88, 163, 142},  {82, 163, 148},
    {77, 164, 155},  {73, 163, 163},  {69, 162, 170},  {72, 161, 179},  {74, 160, 185},
    {84, 157, 189},  {92, 156, 192},  {105, 154, 195}, {119, 149, 201}, {128, 148, 198},
    {144, 144, 198}, {152, 142, 195}, {162, 139, 193}, {168, 138, 188}, {177, 135, 181},
    {180, 135, 178}, {188, 132, 169}, {192, 132, 160}, {195, 130, 152}, {198, 129, 147},
    {201, 130, 138}, {201, 130, 134},
}};

int32_t ProgressCell(int32_t total, int32_t current) {
  const double x = current * (42.0 / total);
  return Round(x);
}

void PaintProgressCell(FrameHost& host, int32_t kind, int32_t total, int32_t current) {
  const int32_t cell = ProgressCell(total, current);
  if (cell >= 1 && cell <= ProgressCells) {
    uint32_t colour = ProgressCream;
    if (kind == 1) {
      const ProgressColour& c = ProgressColours[cell - 1];
      colour = ColourWord(c.r, c.g, c.b);
    }
    host.SetProgressCell(cell, colour);
  }
}

bool ProgressStep(FrameHost& host, int32_t kind, int32_t total, int32_t current) {
  PaintProgressCell(host, kind, total, current);
  return host.ProcessEvents();
}

void ProgressStart(FrameHost& host) {
  for (int32_t k = 1; k <= ProgressCells; ++k) ProgressStep(host, 0, ProgressCells, k);
}

void RunFrame(FrameHost& host, RowFn row, const void* context, FrameOptions options) {
  if (options.lockControls) host.SetControlsEnabled(false);
  const int32_t w = host.ImageWidth();
  const int32_t h = host.ImageHeight();
  ProgressStart(host);
  host.ShowProgress();
  const int32_t total = h - options.progressRowsLess;
  for (int32_t y = 0; y < h; ++y) {
    // The row's one event pump follows its work, so the new cell shows with it.
    if (total > 0) PaintProgressCell(host, 1, total, y);
    row(context, y, w);
    if (options.rowsFinal) host.RowFinished(y, w);
    if (!host.ProcessEvents()) break;
  }
  host.PaintWorkImage(w, h);
  host.HideProgress();
  if (options.lockControls) host.SetControlsEnabled(true);
}
