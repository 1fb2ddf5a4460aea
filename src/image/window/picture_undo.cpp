// The undo history's live state, the step after each command, the scenes
// and the travel of an undo or a redo.
#include "image/window/picture_undo.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include <QAction>

#include "image/window/file_panel.h"
#include "image/window/statistics_panel.h"
#include "ui/command_guard.h"
#include "ui/surface.h"

PictureUndo::PictureUndo(Parts parts) : parts_(std::move(parts)) {
  // The step of a command is taken once its picture is painted, when the
  // window is idle again; the next command takes it first if it comes sooner.
  settleTimer_.setSingleShot(true);
  settleTimer_.setInterval(0);
  QObject::connect(&settleTimer_, &QTimer::timeout, &settleTimer_, [this] {
    if (!CommandGuard::Running()) SettleHistory();
  });
  UpdateUndoEntries();
  SetCommandObserver(this);
}

PictureUndo::~PictureUndo() {
  if (command_road::observer == this) SetCommandObserver(nullptr);
}

PictureState PictureUndo::LiveState(bool writing) {
  PictureArea& picture = parts_.picture;
  PictureState state;
  state.w = picture.ImageWidth();
  state.h = picture.ImageHeight();
  const QImage& shown = picture.Shown();
  if (!shown.isNull() && shown.width() == state.w && shown.height() == state.h) {
    int width = 0;
    // Reading needs no writable copy of an image another holder shares.
    state.shown = writing ? picture.ShownRowForWriting(0, width) : const_cast<uint32_t*>(SurfaceRow(shown, 0));
    state.shownStride = SurfaceStride(shown);
  } else {
    state.w = state.h = 0;
  }
  state.statistics = statisticsOf_;
  state.scene = scene_;
  const auto scene = scenes_.find(scene_);
  state.sceneBytes = scene == scenes_.end() ? 0 : scene->second.bytes;
  return state;
}

void PictureUndo::CommandStarting() {
  settleTimer_.stop();
  SettleHistory();
}

void PictureUndo::CommandEnded() {
  if (std::exchange(settledInCommand_, false) || Closing() || captureDue_ || !history_.Started()) return;
  historyDirty_ = true;
  // Ctrl+Z may come before the step is taken: the entry is ready for it,
  // and the undo takes the step first.
  if (parts_.undoEntry) parts_.undoEntry->setEnabled(true);
  settleTimer_.start();
}

void PictureUndo::AwaitCapture() {
  // Until the capture the buffers still hold the previous picture. A paste
  // says it is one after this.
  pasteCapture_ = false;
  captureDue_ = true;
  UpdateUndoEntries();
}

void PictureUndo::Captured() {
  captureDue_ = false;
  if (pasteCapture_ && history_.Started()) {
    historyDirty_ = true;
    SettleHistory();
  } else {
    StartHistory();
  }
  pasteCapture_ = false;
  settledInCommand_ = CommandGuard::Running();
}

void PictureUndo::ShowPasted(const std::function<void()>& show) {
  const bool openDue = captureDue_ && !pasteCapture_;
  show();
  pasteCapture_ = !openDue;
  NoteScene();
}

void PictureUndo::SettleHistory() {
  if (!historyDirty_ || captureDue_ || Closing() || !history_.Started()) return;
  historyDirty_ = false;
  history_.Record(LiveState(false));
  // The pictures of scenes no step can bring back any more.
  const std::vector<uint64_t> kept = history_.Scenes();
  for (auto it = scenes_.begin(); it != scenes_.end();)
    it = std::binary_search(kept.begin(), kept.end(), it->first) ? std::next(it) : scenes_.erase(it);
  UpdateUndoEntries();
}

void PictureUndo::StartHistory() {
  scenes_.clear();
  NoteScene();
  historyDirty_ = false;
  history_.Start(LiveState(false));
  UpdateUndoEntries();
}

void PictureUndo::NoteScene() {
  Scene scene;
  scene.loaded = parts_.picture.Loaded();
  scene.name = parts_.file.FileName();
  scene.tip = parts_.file.FileTip();
  scene.fileName = parts_.files.currentFileName;
  scene.width = parts_.stats.ShownWidth();
  scene.height = parts_.stats.ShownHeight();
  scene.bytes = size_t(scene.loaded.whole.sizeInBytes()) +
                (scene.loaded.topLeft.cacheKey() == scene.loaded.whole.cacheKey()
                     ? 0
                     : size_t(scene.loaded.topLeft.sizeInBytes()));
  scene_ = ++lastScene_;
  scenes_[scene_] = std::move(scene);
}

void PictureUndo::RestoreScene(uint64_t id) {
  const auto found = scenes_.find(id);
  if (found == scenes_.end()) return;
  const Scene& scene = found->second;
  parts_.picture.RestoreLoaded(scene.loaded);
  parts_.file.ShowFileName(scene.name);
  parts_.file.ShowFileTip(scene.tip);
  parts_.files.currentFileName = scene.fileName;
  parts_.stats.ShowSize(scene.width, scene.height);
  scene_ = id;
}

void PictureUndo::Travel(bool undo) {
  if (captureDue_ || !history_.Started()) return;
  SettleHistory();
  if (undo ? !history_.CanUndo() : !history_.CanRedo()) return;
  const PictureStepTarget target = undo ? history_.UndoTarget() : history_.RedoTarget();
  if (target.scene != scene_) RestoreScene(target.scene);
  const PictureState live = LiveState(true);
  if (live.w != target.w || live.h != target.h) return;
  const auto shownReady = [&] { parts_.picture.RepaintShown(live.w, live.h); };
  if (undo ? history_.Undo(live, shownReady) : history_.Redo(live, shownReady))
    parts_.commands.ComputeStatistics(target.statistics);
  settledInCommand_ = CommandGuard::Running();
  UpdateUndoEntries();
}

void PictureUndo::UpdateUndoEntries() {
  const bool ready = history_.Started() && !captureDue_;
  if (parts_.undoEntry) parts_.undoEntry->setEnabled(ready && history_.CanUndo());
  if (parts_.redoEntry) parts_.redoEntry->setEnabled(ready && history_.CanRedo());
}
