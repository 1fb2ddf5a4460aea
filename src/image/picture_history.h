// The undo history of the picture: what the user can observe of the image
// (the three buffers over the extent, the picture area's shown words, which
// buffer the statistics describe) kept as steps between commands.
//
// The history holds a mirror of the state after the last command. When a
// command has ended, Record compares the live state with the mirror; where
// they differ, the mirror's old values become the undo step and the mirror
// takes the live ones. A step therefore holds only what the command changed,
// and an undo writes only those records back, turning the same places into
// the redo step as it goes: no step ever copies the whole history.
//
// A step keeps records compactly. The colour word and the H, S, L of almost
// every record follow from R, G, B (the record invariant), so a record is
// its three bytes; the records whose H, S, L are not RgbToHsl of them (a
// gradient's, which stores the H, S, L it was asked to draw) keep their own
// in a short list, and so would a record of any other kind, whole. The
// shown words keep their three colour bytes.
//
// Steps are dropped oldest first once their bytes pass the budget; the
// newest step always stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "image/pixel.h"
#include "image/statistics.h"

// The live state, as the history reads and writes it. shown is the picture
// area's w x h words, row-major, stride words a row, each the colour word
// with the top byte 0xFF; null when w or h is 0. statistics is the buffer
// the statistics panels and the histograms describe, and
// scene a number the window gives the picture loaded in the picture area,
// which the history keeps with each step without knowing what it stands for;
// sceneBytes is what the window holds for that scene, counted once against
// the budget by the step that leaves it.
struct PictureState {
  int32_t w = 0, h = 0;
  uint32_t* shown = nullptr;
  int32_t shownStride = 0;
  StatisticsOf statistics = StatisticsOf::Original;
  uint64_t scene = 0;
  size_t sceneBytes = 0;
};

// What an undo or a redo will bring back before it writes: the window sizes
// the picture area and puts the scene back first, then hands the history the
// shown words of that size.
struct PictureStepTarget {
  int32_t w = 0, h = 0;
  StatisticsOf statistics = StatisticsOf::Original;
  uint64_t scene = 0;
};

class PictureHistory {
 public:
  static constexpr size_t DefaultBudget = size_t(200) << 20;

  explicit PictureHistory(size_t budgetBytes = DefaultBudget);
  ~PictureHistory();
  PictureHistory(const PictureHistory&) = delete;
  PictureHistory& operator=(const PictureHistory&) = delete;

  // A new history from the live state: no step to undo or redo.
  void Start(const PictureState& live);
  bool Started() const { return started_; }

  // Compares the live state with the state after the last command; when it
  // changed, the change becomes an undo step and the redo steps go. True
  // when a step was made.
  bool Record(const PictureState& live);

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  PictureStepTarget UndoTarget() const;
  PictureStepTarget RedoTarget() const;

  // Writes the state before the last step (the one after it, for Redo) into
  // the buffers and into live.shown, which the window has sized to the
  // target's extent; the live state must be the one last recorded. False,
  // with nothing changed, when there is no step or live is not of the
  // target's size. shownReady, when given, is called once the shown words
  // are written and before the records are, to put them on screen early.
  bool Undo(const PictureState& live, const std::function<void()>& shownReady = {});
  bool Redo(const PictureState& live, const std::function<void()>& shownReady = {});

  size_t UndoSteps() const { return undo_.size(); }
  size_t RedoSteps() const { return redo_.size(); }
  // The bytes the steps hold (the mirror, a fixed 25 MB, is not counted).
  size_t StepBytes() const { return stepBytes_; }
  size_t Budget() const { return budget_; }
  // The scenes the mirror and the steps still name; the window can forget
  // any other.
  std::vector<uint64_t> Scenes() const;

  struct Step;

 private:
  bool Travel(std::deque<std::unique_ptr<Step>>& from, std::deque<std::unique_ptr<Step>>& to,
              const PictureState& live, const std::function<void()>& shownReady);
  // The mirror's values wherever the live state differs from it, into
  // step; the mirror then takes the live state.
  void Diff(Step& step, const PictureState& live);
  void CopyShown(const PictureState& live);
  void Push(std::deque<std::unique_ptr<Step>>& steps, std::unique_ptr<Step> step);
  void Bound();

  size_t budget_;
  bool started_ = false;
  // The state after the last command: the three buffers whole (the extent
  // may grow back over records outside it), the shown words w x h packed.
  std::unique_ptr<PixelRec[]> mirror_[3];
  // A bit for each mirror record whose colour word or H, S, L do not follow
  // from its bytes: a step is then packed without working out H, S, L.
  std::vector<uint64_t> odd_[3];
  std::vector<uint32_t> mirrorShown_;
  PictureStepTarget mirrorTarget_;
  size_t mirrorSceneBytes_ = 0;
  std::deque<std::unique_ptr<Step>> undo_;
  std::deque<std::unique_ptr<Step>> redo_;
  size_t stepBytes_ = 0;
};
