// The frame: the one loop every long piece of work runs in. A job says what
// its rows are; the frame runs them, and a small policy says what goes round
// them:
//
//   1 lock the four controls          5 for each row y: progress cell, row, events
//   2 read W x H, the job begins      6 the job ends
//   3 progress cells back to cream    7 paint WorkImage over the job's extent
//   4 show the progress window        8 hide the progress window, unlock
//
// A job stopped early (the program closing) is not painted; per-pixel rows
// computed a little ahead of the frame on other threads then stay in
// WorkImage unseen, and the rows further on are left as they were.
//
// Events are handled only here, once per row, and the frame is the one place
// that hears the stop signal: the host's ProcessEvents returning false (the
// program is closing). The job then ends after its current row, and the
// frame says so. The statistics and the memorise step that follow an
// operation belong to the command that started it.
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
  // Row y of WorkImage is computed and final (see JobPolicy::rowsFinal): a
  // host may take its colour words for the painting now, while they are in
  // the cache, rather than read all 650 columns again once the rows end.
  virtual void RowFinished(int32_t /*y*/, int32_t /*w*/) {}
  // How many threads may compute the rows of a job whose rows are final
  // (see JobPolicy::rowsFinal): with more than one, the rows are computed
  // on the core's crew while this thread takes them in order, with the
  // same cells, the same event pumps and the same pixels. Nothing else may
  // then touch the buffers from the event pumps: true under a command. A
  // job may also share out among as many threads the work of its Begin or
  // End, where no event is handled.
  virtual int32_t RowThreads() { return 1; }

 protected:
  ~FrameHost() = default;
};

// A host for a pass that only handles events (capture, statistics): the
// extent is the pass's own, the events those of the given pump, if any.
class PumpHost : public FrameHost {
 public:
  PumpHost(EventPump* pump, int32_t w, int32_t h) : pump_(pump), w_(w), h_(h) {}
  bool ProcessEvents() override { return pump_ ? pump_->ProcessEvents() : true; }
  void SetControlsEnabled(bool) override {}
  int32_t ImageWidth() override { return w_; }
  int32_t ImageHeight() override { return h_; }
  void ShowProgress() override {}
  void SetProgressCell(int32_t, uint32_t) override {}
  void HideProgress() override {}
  void PaintWorkImage(int32_t, int32_t) override {}

 private:
  EventPump* pump_;
  int32_t w_, h_;
};

// A host without windows, for benchmarks: the image extent only.
class NullHost final : public PumpHost {
 public:
  NullHost(int32_t w, int32_t h) : PumpHost(nullptr, w, h) {}
};

// ---- the progress window's 42 cells ----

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

enum class CellTone {
  Cream,     // the cell's colour before the work reaches it
  Coloured,  // its own colour from ProgressColours
};
// Colours the cell for current / total.
void PaintProgressCell(FrameHost& host, CellTone tone, int32_t total, int32_t current);
// All 42 cells back to cream, each followed by an event pump; does not show
// or hide the window.
void ProgressStart(FrameHost& host);

// ---- jobs ----

// What a job's rows cover: rows 0 .. rows - 1, and the extent of WorkImage
// painted at the end when the policy paints.
struct JobExtent {
  int32_t columns = 0;
  int32_t rows = 0;
};

class FrameJob {
 public:
  // Once, with the picture's W x H as the frame read it, before the first row:
  // the job sets up what its rows read and says what they cover. A job with
  // nothing to do returns no rows.
  virtual JobExtent Begin(int32_t w, int32_t h) = 0;
  virtual void Row(int32_t y) = 0;
  // After the last row that ran: rowsRun is less than the extent's rows when
  // the program is closing.
  virtual void End(int32_t /*rowsRun*/) {}

 protected:
  ~FrameJob() = default;
};

// What goes round a job's rows. Each operation takes the plain frame or one
// of the named departures below.
struct JobPolicy {
  bool lockControls = true;      // steps 1 and 8
  bool showProgress = true;      // steps 3, 4, the cell of each row, and the hide
  int32_t progressRowsLess = 0;  // the progress total is the rows minus this
  bool eventsEveryRow = true;    // one event pump after every row
  bool paintWork = true;         // step 7
  // Each row writes its own row of WorkImage from MemImage and nothing
  // else, so that once computed it does not change before the painting and
  // rows may be computed side by side: true of the per-pixel operations,
  // not of the in-place filters.
  bool rowsFinal = false;
};
// The per-pixel operations.
constexpr JobPolicy PerPixelRows{.rowsFinal = true};
// The median and convolution filters, which write in place.
constexpr JobPolicy FilterRows{};
// The isolated-pixel removal: the panels stay enabled, and the last row
// reaches the last cell.
constexpr JobPolicy SpeckRows{.lockControls = false, .progressRowsLess = 1};
// A synthetic image: nothing is locked and no progress is shown.
constexpr JobPolicy SyntheticRows{.lockControls = false, .showProgress = false};
// A colour chart: drawn in one pass, events only once it is shown.
constexpr JobPolicy ChartRows{.lockControls = false, .showProgress = false, .eventsEveryRow = false};
// The chromaticity planes: locked, with progress over planes 0 .. 255; the
// job shows its own surface.
constexpr JobPolicy DiagramPlanes{.progressRowsLess = 1, .paintWork = false};
// A pass that only reads or copies buffers: the capture and the statistics.
constexpr JobPolicy QuietPass{.lockControls = false, .showProgress = false, .paintWork = false};

enum class JobEnd {
  Done,     // every row ran
  Stopped,  // the program is closing: the job ended early
};

JobEnd RunJob(FrameHost& host, FrameJob& job, const JobPolicy& policy);

// A job of rows over the picture's whole W x H, for the per-pixel
// operations: RunRows(host, [&](int32_t y, int32_t w) { ... }, PerPixelRows).
template <typename F>
JobEnd RunRows(FrameHost& host, const F& row, const JobPolicy& policy = FilterRows) {
  class RowsJob final : public FrameJob {
   public:
    explicit RowsJob(const F& f) : row_(f) {}
    JobExtent Begin(int32_t w, int32_t h) override {
      w_ = w;
      return {w, h};
    }
    void Row(int32_t y) override { row_(y, w_); }

   private:
    const F& row_;
    int32_t w_ = 0;
  } job(row);
  return RunJob(host, job, policy);
}
