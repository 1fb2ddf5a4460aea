// Colour charts. The cells are laid out once; each row of the chart is then
// white with the spans of the cells that cross it, every cell's record (its
// colour and RgbToHsl of it) computed once.
#include "synth/colour_chart.h"

#include <algorithm>
#include <array>

#include "colour/hsl.h"
#include "image/pixel.h"
#include "synth/synthetic.h"

namespace {

// At most 181 cells (hues 0 .. 360 by 2) in at most 18 rows of cells (tops
// 5, 41 ... up to 648).
constexpr int32_t kMaxCells = 192;
constexpr int32_t kMaxCellRows = 32;

struct Cell {
  int32_t x0, x1;  // columns x0 .. x1 - 1, clipped to the chart
  PixelRec colour;
};

struct CellRow {
  int32_t y0, y1;  // rows y0 .. y1 - 1, clipped to the chart
  int32_t first, count;
};

PixelRec Record(uint8_t r, uint8_t g, uint8_t b) {
  PixelRec p{};
  SetPixel(p, r, g, b);
  return p;
}

class ChartJob final : public SyntheticJob {
 public:
  explicit ChartJob(const ChartLayout& layout)
      : SyntheticJob(DrawnSize::ColumnAndRowShort), layout_(layout) {}

  void Start(int32_t w, int32_t h) override {
    const ChartLayout& c = layout_;
    const int32_t chartW = w - 1, chartH = h - 1;
    int32_t hue = 0;
    for (int32_t y0 = c.top; y0 <= h - c.rowMargin; y0 += c.rowPitch) {
      int32_t s = c.saturation, l = c.lightness;
      CellRow row{y0, std::min(y0 + c.cellHeight, chartH), cells_, 0};
      for (int32_t x0 = c.left; x0 <= w - c.columnMargin; x0 += c.columnPitch) {
        if (hue > c.hueLimit) continue;  // the rest of the chart stays white
        uint8_t r, g, b;
        HslToRgb(hue, s, l, r, g, b);
        const int32_t x1 = std::min(x0 + c.cellWidth, chartW);
        // A cell wholly outside the chart is not drawn, but its hue is used.
        if (x0 < x1 && row.y0 < row.y1 && cells_ < kMaxCells) {
          cell_[cells_++] = {x0, x1, Record(r, g, b)};
          ++row.count;
        }
        hue += c.hueStep;
        s += c.saturationStep;
        l += c.lightnessStep;
      }
      if (row.count > 0 && rows_ < kMaxCellRows) row_[rows_++] = row;
    }
  }

  void Row(int32_t y) override {
    const CellRow* crossing = nullptr;
    for (int32_t i = 0; i < rows_; ++i)
      if (y >= row_[i].y0 && y < row_[i].y1) crossing = &row_[i];
    int32_t x = 0;
    if (crossing)
      for (int32_t i = crossing->first; i < crossing->first + crossing->count; ++i) {
        const Cell& cell = cell_[i];
        for (; x < cell.x0; ++x) CopyPixel(At(WorkImage, x, y), white_);
        for (; x < cell.x1; ++x) CopyPixel(At(WorkImage, x, y), cell.colour);
      }
    for (; x < columns; ++x) CopyPixel(At(WorkImage, x, y), white_);
  }

 private:
  ChartLayout layout_;
  PixelRec white_ = Record(255, 255, 255);
  std::array<Cell, kMaxCells> cell_{};
  std::array<CellRow, kMaxCellRows> row_{};
  int32_t cells_ = 0, rows_ = 0;
};

}  // namespace

bool ColourChart(FrameHost& host, int32_t layout) {
  if (layout < 0 || layout > 1) return false;
  ChartJob job(ChartLayouts[layout]);
  return DrawSynthetic(host, job, ChartRows);
}
