// The frame every image operation runs in, and the 42-cell progress.
#include "image/frame.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "colour/crew.h"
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

void PaintProgressCell(FrameHost& host, CellTone tone, int32_t total, int32_t current) {
  const int32_t cell = ProgressCell(total, current);
  if (cell < 1 || cell > ProgressCells) return;
  uint32_t word = ProgressCream;
  if (tone == CellTone::Coloured) {
    const ProgressColour& c = ProgressColours[cell - 1];
    word = ColourWord(c.r, c.g, c.b);
  }
  host.SetProgressCell(cell, word);
}

void ProgressStart(FrameHost& host) {
  for (int32_t k = 1; k <= ProgressCells; ++k) {
    PaintProgressCell(host, CellTone::Cream, ProgressCells, k);
    host.ProcessEvents();
  }
}

namespace {

// The rows of a job computed on the crew, in bands of rows taken in order
// from one counter: a band's rows are neighbours in every column of the
// buffers, so the threads share no cache line but at a band's edges, and
// the rows come done close to the order the frame takes them in. The
// threads keep within kAhead rows of the row the frame has reached, so that
// a job stopped part way (the program closing) leaves the rest of WorkImage
// as it was.
class CrewRows {
 public:
  static constexpr int32_t kBand = 16;
  static constexpr int32_t kAhead = 128;

  CrewRows(FrameJob& job, int32_t rows, int32_t threads) : job_(job), rows_(std::min(rows, MaxSide)) {
    run_.Start(threads, [this](int32_t) {
      for (;;) {
        if (cancel_.load(std::memory_order_relaxed)) return;
        const int32_t y0 = next_.fetch_add(kBand, std::memory_order_relaxed);
        if (y0 >= rows_) return;
        reached_.WaitUntilAtLeast(y0 - kAhead + 1);
        if (cancel_.load(std::memory_order_relaxed)) return;
        for (int32_t y = y0; y < std::min(rows_, y0 + kBand); ++y) {
          job_.Row(y);
          done_[y].Store(1);
        }
      }
    });
  }
  ~CrewRows() { Stop(); }

  void WaitForRow(int32_t y) { done_[y].WaitWhile(0); }
  // The frame has taken rows 0 .. y - 1.
  void Reached(int32_t y) {
    reached_.Store(y);
  }
  void Stop() {
    cancel_.store(true, std::memory_order_relaxed);
    Reached(rows_ + kAhead);
    run_.Finish();
  }

 private:
  FrameJob& job_;
  int32_t rows_;
  alignas(64) std::atomic<int32_t> next_{0};
  alignas(64) WaitCounter reached_;
  std::atomic<bool> cancel_{false};
  WaitCounter done_[MaxSide];
  CrewRun run_;
};

}  // namespace

JobEnd RunJob(FrameHost& host, FrameJob& job, const JobPolicy& policy) {
  if (policy.lockControls) host.SetControlsEnabled(false);
  const int32_t w = host.ImageWidth();
  const int32_t h = host.ImageHeight();
  if (policy.showProgress) {
    ProgressStart(host);
    host.ShowProgress();
  }
  const JobExtent extent = job.Begin(w, h);
  const int32_t total = extent.rows - policy.progressRowsLess;
  int32_t y = 0;
  bool stopped = false;
  const int32_t threads = policy.rowsFinal && extent.rows <= MaxSide ? host.RowThreads() : 1;
  std::unique_ptr<CrewRows> crew;
  if (threads > 1 && extent.rows > CrewRows::kBand) crew = std::make_unique<CrewRows>(job, extent.rows, threads);
  while (y < extent.rows) {
    // The row's one event pump follows its work, so the new cell shows with it.
    if (policy.showProgress && total > 0) PaintProgressCell(host, CellTone::Coloured, total, y);
    if (crew)
      crew->WaitForRow(y);
    else
      job.Row(y);
    if (policy.rowsFinal) host.RowFinished(y, extent.columns);
    ++y;
    if (crew && y % CrewRows::kBand == 0) crew->Reached(y);
    if (policy.eventsEveryRow && !host.ProcessEvents()) {
      stopped = y < extent.rows;
      break;
    }
  }
  if (crew) crew->Stop();
  job.End(y);
  // A program closing shows nothing more: what the rows wrote stays in the buffers.
  if (policy.paintWork && !stopped) host.PaintWorkImage(extent.columns, extent.rows);
  if (policy.showProgress) host.HideProgress();
  if (policy.lockControls) host.SetControlsEnabled(true);
  return stopped ? JobEnd::Stopped : JobEnd::Done;
}
