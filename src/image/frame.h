// The operation frame: it owns the loop, an operation owns one row.
//
//   1 lock the four controls        5 for each row y: progress step, row, events
//   2 read W x H                    6 paint WorkImage
//   3 progress cells back to cream  7 hide the progress window
//   4 show the progress window      8 unlock
//
// The statistics and the auto-memorise step that follow belong to the handler
// that started the operation.
#pragma once

#include <array>
#include <cstdint>

#include "image/event_pump.h"

// What the frame needs from the windows.
class FrameHost : public EventPump {
 public:
  virtual void SetControlsEnabled(bool enabled) = 0;
  virtual int32_t ImageWidth() = 0;
  virtual int32_t ImageHeight() = 0;
  virtual void ShowProgress() = 0;
  virtual void SetProgressCell(int32_t cell, uint32_t colour) = 0;  // cell 1..42
  virtual void HideProgress() = 0;
  virtual void PaintWorkImage(int32_t w, int32_t h) = 0;
  // Row y of WorkImage is computed and final (see FrameOptions::rowsFinal):
  // a host may take its colour words for the painting now, while they are
  // in the cache, rather than read all 650 columns again once the rows end.
  virtual void RowFinished(int32_t /*y*/, int32_t /*w*/) {}

 protected:
  ~FrameHost() = default;
};

// A host without windows, for benchmarks: the image extent only.
class NullHost final : public FrameHost {
 public:
  NullHost(int32_t w, int32_t h) : w_(w), h_(h) {}
  bool ProcessEvents() override { return true; }
  void SetControlsEnabled(bool) override {}
  int32_t ImageWidth() override { return w_; }
  int32_t ImageHeight() override { return h_; }
  void ShowProgress() override {}
  void SetProgressCell(int32_t, uint32_t) override {}
  void HideProgress() override {}
  void PaintWorkImage(int32_t, int32_t) override {}

 private:
  int32_t w_, h_;
};

constexpr int32_t ProgressCells = 42;
constexpr uint32_t ProgressCream = 0xF0FBFF;

struct ProgressColour {
  uint8_t r, g, b;
};
// Once round the hue circle in muted tones, rose to rose; entry k - 1 is cell k.
extern const std::array<ProgressColour, ProgressCells> ProgressColours;

// The cell for current / total: Round(current * (42.0 / total)); may lie
// outside 1..42, in which case no cell changes.
int32_t ProgressCell(int32_t total, int32_t current);

// Colours the cell for current / total, without handling events.
void PaintProgressCell(FrameHost& host, int32_t kind, int32_t total, int32_t current);
// kind 0 paints the cell cream, kind 1 in its colour; then events are handled.
bool ProgressStep(FrameHost& host, int32_t kind, int32_t total, int32_t current);
// All 42 cells back to cream; does not show or hide the window.
void ProgressStart(FrameHost& host);

// Departures from the plain frame, each named by the operation that takes it.
struct FrameOptions {
  bool lockControls = true;     // steps 1 and 8
  int32_t progressRowsLess = 0;  // the progress total is H minus this
  // Each row writes its own row of WorkImage from MemImage and nothing
  // else, so that once computed it does not change before the painting:
  // true of the per-pixel operations, not of the in-place filters.
  bool rowsFinal = false;
};
constexpr FrameOptions PerPixelRows{.rowsFinal = true};

// The per-row work of an operation: compute row y of WorkImage over w columns.
using RowFn = void (*)(const void* context, int32_t y, int32_t w);

void RunFrame(FrameHost& host, RowFn row, const void* context, FrameOptions options = {});

// Convenience for a callable row: RunFrame(host, [&](int y, int w) { ... }).
template <typename F>
void RunFrame(FrameHost& host, const F& row, FrameOptions options = {}) {
  RunFrame(
      host, [](const void* c, int32_t y, int32_t w) { (*static_cast<const F*>(c))(y, w); }, &row,
      options);
}
