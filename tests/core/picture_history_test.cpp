// The undo history: sequences of real commands with undo and redo, each
// state compared record for record with the state the same commands reach
// without the history; a gradient's H, S, L; the bound; odd records.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <sched.h>

#include "image/frame.h"
#include "image/picture_history.h"
#include "image/pixel.h"
#include "image/transfer.h"
#include "ops/rgb_cube.h"
#include "ops/tone.h"
#include "synth/gradients.h"

namespace {

// A picture area without a window: the shown words and the statistics'
// buffer, as the main window keeps them.
struct Screen final : FrameHost {
  int32_t w = 0, h = 0;
  std::vector<uint32_t> shown;
  StatisticsOf statistics = StatisticsOf::Original;
  uint64_t scene = 0;

  bool ProcessEvents() override { return true; }
  void SetControlsEnabled(bool) override {}
  int32_t ImageWidth() override { return w; }
  int32_t ImageHeight() override { return h; }
  void ShowProgress() override {}
  void SetProgressCell(int32_t, uint32_t) override {}
  void HideProgress() override {}
  void PaintWorkImage(int32_t pw, int32_t ph) override {
    for (int32_t y = 0; y < ph; ++y) PaintBufferRow(shown.data() + size_t(y) * size_t(w), y, pw);
  }
  void Resize(int32_t nw, int32_t nh) {
    w = nw;
    h = nh;
    shown.assign(size_t(w) * h, 0xFF00FF00u);  // what a fresh area shows before it is written
  }
  PictureState State() {
    return {w, h, shown.empty() ? nullptr : shown.data(), w, statistics, scene, 0};
  }
};

// A picture of the given size, a different one for each seed, opened:
// capture into all three buffers.
void Open(Screen& screen, int32_t w, int32_t h, int seed) {
  screen.Resize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      screen.shown[size_t(y) * w + x] =
          0xFF000000u | ColourWord(uint8_t(x * 7 + seed * 31), uint8_t(y * 3 + seed), uint8_t((x ^ y) + seed * 5));
  NullPump pump;
  CaptureImage(screen.shown.data(), w, w, h, pump);
  screen.statistics = StatisticsOf::Original;
  screen.scene = uint64_t(seed);
}

// The commands a sequence is made of; each changes the live state as the
// program's command does.
void RunCommand(Screen& screen, const std::string& command) {
  if (command == "neg") {
    ToneOperation(screen, ToneKind::Negative);
    screen.statistics = StatisticsOf::Work;
  } else if (command == "cube") {
    RgbCubeQuantize(screen, 3);
    screen.statistics = StatisticsOf::Work;
  } else if (command == "grey") {
    HslGrey(screen);
    screen.statistics = StatisticsOf::Work;
  } else if (command == "mem") {
    CopyWorkToMem();
  } else if (command == "recall") {
    RecallOriginalBuffers(screen.w, screen.h);
    for (int32_t y = 0; y < screen.h; ++y)
      PaintOriginalRow(screen.shown.data() + size_t(y) * size_t(screen.w), y, screen.w);
    screen.statistics = StatisticsOf::Original;
  } else if (command == "gradient") {
    ASSERT_TRUE(GradientEntry(screen, 2));  // "S,L-Saturation et Luminosité"
    screen.statistics = StatisticsOf::Work;
  } else if (command == "diagram") {
    // Drawn on the picture area only.
    for (size_t i = 0; i < screen.shown.size(); i += 3) screen.shown[i] = 0xFF123456u;
  } else if (command == "paste") {
    Open(screen, 300, 170, 9);
    screen.statistics = StatisticsOf::Original;
  } else {
    FAIL() << command;
  }
}

struct Observed {
  int32_t w, h;
  StatisticsOf statistics;
  uint64_t scene;
  std::vector<PixelRec> records[3];
  std::vector<uint32_t> shown;
};

Observed Observe(const Screen& screen) {
  Observed o{screen.w, screen.h, screen.statistics, screen.scene, {}, screen.shown};
  const ImageBuffer* buffers[3] = {&OrigImage, &MemImage, &WorkImage};
  for (int k = 0; k < 3; ++k)
    for (int32_t x = 0; x < screen.w; ++x)
      for (int32_t y = 0; y < screen.h; ++y) {
        PixelRec p = At(*buffers[k], x, y);
        p.spare = 0;
        o.records[k].push_back(p);
      }
  return o;
}

void ExpectSame(const Observed& want, const Observed& got) {
  ASSERT_EQ(want.w, got.w);
  ASSERT_EQ(want.h, got.h);
  EXPECT_EQ(int(want.statistics), int(got.statistics));
  EXPECT_EQ(want.scene, got.scene);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE("buffer " + std::to_string(k + 1));
    ASSERT_EQ(want.records[k].size(), got.records[k].size());
    for (size_t i = 0; i < want.records[k].size(); ++i) {
      const PixelRec& a = want.records[k][i];
      const PixelRec& b = got.records[k][i];
      ASSERT_TRUE(a.colour == b.colour && a.r == b.r && a.g == b.g && a.b == b.b && a.h == b.h && a.s == b.s &&
                  a.l == b.l)
          << "record " << i << ": " << a.colour << " " << a.h << "," << a.s << "," << a.l << " against "
          << b.colour << " " << b.h << "," << b.s << "," << b.l;
    }
  }
  ASSERT_EQ(want.shown, got.shown);
}

// Puts an observed state back into the buffers and the screen.
void Restore(Screen& screen, const Observed& o) {
  screen.Resize(o.w, o.h);
  screen.shown = o.shown;
  screen.statistics = o.statistics;
  screen.scene = o.scene;
  ImageBuffer* buffers[3] = {&OrigImage, &MemImage, &WorkImage};
  for (int k = 0; k < 3; ++k) {
    size_t i = 0;
    for (int32_t x = 0; x < o.w; ++x)
      for (int32_t y = 0; y < o.h; ++y) CopyPixel(At(*buffers[k], x, y), o.records[k][i++]);
  }
}

bool Travel(PictureHistory& history, Screen& screen, bool undo) {
  const PictureStepTarget target = undo ? history.UndoTarget() : history.RedoTarget();
  if (!(undo ? history.CanUndo() : history.CanRedo())) return false;
  if (target.w != screen.w || target.h != screen.h) screen.Resize(target.w, target.h);
  if (!(undo ? history.Undo(screen.State()) : history.Redo(screen.State()))) return false;
  screen.statistics = target.statistics;
  screen.scene = target.scene;
  return true;
}

struct Sequence {
  const char* name;
  std::vector<std::string> steps;  // commands, "undo", "redo", and "redo!" for a redo that must be refused
};

TEST(PictureHistory, SequencesMatchTheSameCommandsRunWithoutUndo) {
  const Sequence sequences[] = {
      {"op, memorise, op, undo, undo, redo, new op, redo refused",
       {"neg", "mem", "cube", "undo", "undo", "redo", "grey", "redo!"}},
      {"undo past the start is refused, then everything redone",
       {"neg", "mem", "grey", "undo", "undo", "undo", "undo", "redo", "redo", "redo", "redo!"}},
      {"gradient, memorise, op, undone and redone",
       {"gradient", "mem", "neg", "undo", "undo", "undo", "redo", "redo", "redo"}},
      {"recall and diagram", {"neg", "mem", "cube", "recall", "diagram", "undo", "undo", "redo", "undo", "neg"}},
      {"paste to a smaller picture and back",
       {"neg", "mem", "paste", "grey", "undo", "undo", "undo", "redo", "redo", "neg", "undo", "undo", "redo", "redo", "redo!"}},
      {"the same op twice makes one step", {"neg", "neg", "undo", "redo", "redo!"}},
  };
  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    Screen screen;
    Open(screen, 650, 650, 1);
    PictureHistory history;
    history.Start(screen.State());
    std::vector<std::string> done, undone;
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
      const std::string& step = sequence.steps[i];
      SCOPED_TRACE("step " + std::to_string(i) + " " + step);
      if (step == "undo") {
        const bool did = Travel(history, screen, true);
        EXPECT_EQ(did, !done.empty());
        if (did) undone.push_back(done.back()), done.pop_back();
      } else if (step == "redo" || step == "redo!") {
        const bool did = Travel(history, screen, false);
        EXPECT_EQ(did, step == "redo");
        if (did) done.push_back(undone.back()), undone.pop_back();
      } else {
        RunCommand(screen, step);
        if (history.Record(screen.State())) {
          done.push_back(step);
          undone.clear();
        }
      }
      // The same commands, without the history, from the same opened picture.
      const Observed live = Observe(screen);
      Screen fresh;
      Open(fresh, 650, 650, 1);
      for (const std::string& command : done) RunCommand(fresh, command);
      ExpectSame(Observe(fresh), live);
      Restore(screen, live);
    }
  }
}

TEST(PictureHistory, UndoOfAGradientBringsBackItsStoredHsl) {
  Screen screen;
  Open(screen, 650, 650, 2);
  PictureHistory history;
  history.Start(screen.State());
  RunCommand(screen, "gradient");
  ASSERT_TRUE(history.Record(screen.State()));
  // At least some of its records carry H, S, L that RgbToHsl of their
  // bytes does not give, or the test proves nothing.
  int differing = 0;
  for (int32_t i = 0; i < BufferSize; ++i) {
    const PixelRec& p = WorkImage[i];
    int32_t h, s, l;
    RgbToHsl(p.r, p.g, p.b, h, s, l);
    differing += h != p.h || s != p.s || l != p.l;
  }
  ASSERT_GT(differing, 1000);
  const Observed gradient = Observe(screen);
  RunCommand(screen, "mem");
  ASSERT_TRUE(history.Record(screen.State()));
  RunCommand(screen, "neg");
  ASSERT_TRUE(history.Record(screen.State()));
  ASSERT_TRUE(Travel(history, screen, true));
  ASSERT_TRUE(Travel(history, screen, true));
  ExpectSame(gradient, Observe(screen));
  std::printf("gradient: %d records of 422500 keep their own H, S, L\n", differing);
}

TEST(PictureHistory, RecordsOutsideTheInvariantComeBackWhole) {
  Screen screen;
  Open(screen, 20, 10, 3);
  PictureHistory history;
  history.Start(screen.State());
  const Observed before = Observe(screen);
  // A hue beyond the compact form and a colour word that does not match its bytes.
  At(WorkImage, 1, 1).h = 70000;
  At(WorkImage, 2, 2).s = -4;
  At(WorkImage, 3, 3).colour = 0x00ABCDEFu;
  screen.shown[5] = 0x00112233u;  // a word without the opaque top byte
  ASSERT_TRUE(history.Record(screen.State()));
  const Observed odd = Observe(screen);
  SetPixel(At(WorkImage, 1, 1), 0, 0, 0);
  SetPixel(At(WorkImage, 2, 2), 0, 0, 0);
  SetPixel(At(WorkImage, 3, 3), 0, 0, 0);
  screen.shown[5] = 0xFF000000u;
  ASSERT_TRUE(history.Record(screen.State()));
  ASSERT_TRUE(Travel(history, screen, true));
  ExpectSame(odd, Observe(screen));
  ASSERT_TRUE(Travel(history, screen, true));
  ExpectSame(before, Observe(screen));
}

TEST(PictureHistory, StaysWithinItsBoundOverTwoHundredSteps) {
  struct Case {
    size_t budget;
    size_t leastSteps;
  };
  for (const Case& c : {Case{PictureHistory::DefaultBudget, 30}, Case{size_t(12) << 20, 2}}) {
    SCOPED_TRACE(c.budget);
    Screen screen;
    Open(screen, 650, 650, 4);
    PictureHistory history(c.budget);
    history.Start(screen.State());
    std::vector<Observed> states;  // after each of the last eleven steps
    size_t most = 0;
    for (int i = 0; i < 200; ++i) {
      // An operation, memorised every other time: steps of one buffer and
      // the shown words, or of MemImage alone.
      RunCommand(screen, i % 3 == 0 ? "neg" : i % 3 == 1 ? "mem" : "cube");
      if (i % 7 == 6) RunCommand(screen, "gradient");
      ASSERT_TRUE(history.Record(screen.State()));
      ASSERT_LE(history.StepBytes(), c.budget);
      most = std::max(most, history.StepBytes() / history.UndoSteps());
      if (i >= 189) states.push_back(Observe(screen));
    }
    EXPECT_GE(history.UndoSteps(), c.leastSteps);
    EXPECT_EQ(history.RedoSteps(), 0u);
    std::printf("budget %zu MB: %zu steps kept, %.2f MB a step on average, %.2f MB at most\n", c.budget >> 20,
                history.UndoSteps(), double(history.StepBytes()) / double(history.UndoSteps()) / 1048576.0,
                double(most) / 1048576.0);
    // The last states come back in order, and every step kept can be undone.
    const size_t kept = history.UndoSteps();
    for (size_t back = 1; back < states.size() && back <= kept; ++back) {
      ASSERT_TRUE(Travel(history, screen, true));
      ExpectSame(states[states.size() - 1 - back], Observe(screen));
    }
    size_t undone = std::min(kept, states.size() - 1);
    while (Travel(history, screen, true)) ++undone;
    EXPECT_EQ(undone, kept);
    EXPECT_LE(history.StepBytes(), c.budget);
  }
}

// The calling thread limited to its first processor while it lives: the
// history then compares and copies on this thread alone.
class OneProcessor {
 public:
  OneProcessor() {
    sched_getaffinity(0, sizeof saved_, &saved_);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &one);
        break;
      }
    sched_setaffinity(0, sizeof one, &one);
  }
  ~OneProcessor() { sched_setaffinity(0, sizeof saved_, &saved_); }

 private:
  cpu_set_t saved_;
};

// Changes scattered over the picture, next to one another across columns
// and rows, make the same steps whether the compares are shared out over
// several threads or made on one: the same bytes, the same states back.
TEST(PictureHistory, StepsAreTheSameOnOneThreadOrMany) {
  Screen screen;
  Open(screen, 650, 650, 7);
  PictureHistory alone, shared;
  {
    OneProcessor one;
    alone.Start(screen.State());
  }
  shared.Start(screen.State());
  const Observed before = Observe(screen);
  std::mt19937 rng(12);
  std::uniform_int_distribution<int> place(0, 649), gap(0, 4);
  ImageBuffer* buffers[3] = {&OrigImage, &MemImage, &WorkImage};
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    // Pairs of records a column's end and the next column's start apart,
    // a few records apart along a column, and lone ones; shown words the
    // same way across rows.
    for (int i = 0; i < 300; ++i) {
      const int x = place(rng), y = place(rng), k = i % 3;
      SetPixel(At(*buffers[k], x, y), uint8_t(i), uint8_t(round), 9);
      if (i % 4 == 0 && x < 649) SetPixel(At(*buffers[k], x + 1, gap(rng)), 1, 2, uint8_t(round));
      if (i % 4 == 1) SetPixel(At(*buffers[k], x, std::min(649, y + gap(rng))), 3, 4, uint8_t(round));
      if (i % 4 == 2) At(*buffers[k], x, y).h = 400;  // outside the invariant
      screen.shown[size_t(y) * 650 + size_t(x)] ^= 0x10u;
      if (y < 649) screen.shown[size_t(y + 1) * 650 + size_t(gap(rng))] ^= 0x20u;
    }
    // A column's last record and the next one's first lie side by side, as
    // do a row's last word and the next row's first: every column and row
    // edge, those between the parts of the compares included.
    for (int32_t x = 0; x < 650; ++x) {
      SetPixel(At(WorkImage, x, 649), 5, 6, uint8_t(x + round));
      SetPixel(At(WorkImage, x, 0), 7, 8, uint8_t(x + round));
      screen.shown[size_t(x) * 650 + 649] ^= 0x40u;
      screen.shown[size_t(x) * 650] ^= 0x40u;
    }
    {
      OneProcessor one;
      ASSERT_TRUE(alone.Record(screen.State()));
    }
    ASSERT_TRUE(shared.Record(screen.State()));
    EXPECT_EQ(alone.StepBytes(), shared.StepBytes());
  }
  const Observed after = Observe(screen);
  for (PictureHistory* history : {&alone, &shared}) {
    SCOPED_TRACE(history == &alone ? "one thread" : "shared out");
    Restore(screen, after);
    for (int back = 0; back < 4; ++back) ASSERT_TRUE(Travel(*history, screen, true));
    ExpectSame(before, Observe(screen));
  }
}

TEST(PictureHistory, ANewStartForgetsEveryStep) {
  Screen screen;
  Open(screen, 64, 64, 5);
  PictureHistory history;
  history.Start(screen.State());
  RunCommand(screen, "neg");
  ASSERT_TRUE(history.Record(screen.State()));
  ASSERT_TRUE(Travel(history, screen, true));
  EXPECT_TRUE(history.CanRedo());
  Open(screen, 30, 40, 6);
  history.Start(screen.State());
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.StepBytes(), 0u);
  EXPECT_EQ(history.Scenes(), std::vector<uint64_t>{6});
  // Nothing changed: no step.
  EXPECT_FALSE(history.Record(screen.State()));
}

}  // namespace
