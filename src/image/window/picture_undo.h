// PictureUndo, the undo history as the main window uses it: after every
// command it hands PictureHistory what the user sees (the picture area's
// shown words, the buffers, which buffer the statistics describe, and the
// scene: the picture loaded in the picture area with what the file panel
// says of it), and "Annuler" and "Rétablir" put a step of it back, greying
// the two menu entries when there is none.
//
// An open or a paste shows its picture before the capture copies it into
// the buffers; until then nothing is undone or recorded. The capture of an
// opened file starts a new history, that of a paste is one more step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <QString>
#include <QTimer>

#include "image/commands.h"
#include "image/file_state.h"
#include "image/picture_history.h"
#include "image/statistics.h"
#include "image/window/picture_area.h"
#include "ui/command.h"

class QAction;
class FilePanel;
class StatisticsPanel;

class PictureUndo final : public CommandObserver {
 public:
  // What the history reads and puts back, all owned by the main window;
  // closing says when the program is closing, after which nothing more is
  // recorded. The undo history becomes the command road's observer.
  struct Parts {
    PictureArea& picture;
    FilePanel& file;
    StatisticsPanel& stats;
    FileState& files;
    ImageCommands& commands;
    QAction* undoEntry = nullptr;  // "Annuler"
    QAction* redoEntry = nullptr;  // "Rétablir"
    std::function<bool()> closing;
  };

  explicit PictureUndo(Parts parts);
  ~PictureUndo();
  PictureUndo(const PictureUndo&) = delete;
  PictureUndo& operator=(const PictureUndo&) = delete;

  // Around every command: the step the last one made is taken first.
  void CommandStarting() override;
  void CommandEnded() override;

  // "Annuler" and "Rétablir": the state before the last command that
  // changed the picture, and back again.
  void Undo() { Travel(true); }
  void Redo() { Travel(false); }

  // A new picture is shown and waits for its capture.
  void AwaitCapture();
  // The capture has filled the buffers and measured them.
  void Captured();
  // show puts the clipboard's picture in the picture area and the file
  // panel, and awaits its capture; a paste while an opened file waits for
  // its own capture belongs to the history that open starts.
  void ShowPasted(const std::function<void()>& show);
  // Which buffer the statistics panels and the histograms now describe.
  void NoteStatistics(StatisticsOf buffer) { statisticsOf_ = buffer; }

  const PictureHistory& History() const { return history_; }

 private:
  // The picture loaded in the picture area with what the file panel says
  // of it: what an undo across a paste puts back.
  struct Scene {
    PictureArea::LoadedPicture loaded;
    QString name, tip;
    std::string fileName;
    int32_t width = 0, height = 0;
    size_t bytes = 0;
  };

  // The live state as the history reads it, or writes it for an undo.
  PictureState LiveState(bool writing);
  void SettleHistory();
  void StartHistory();
  void Travel(bool undo);
  void UpdateUndoEntries();
  void NoteScene();
  void RestoreScene(uint64_t id);
  bool Closing() const { return parts_.closing && parts_.closing(); }

  Parts parts_;
  PictureHistory history_;
  QTimer settleTimer_;             // the step of a command, once its picture is on screen
  bool historyDirty_ = false;      // a command ended since the last comparison
  bool captureDue_ = false;        // an open or a paste waits for its capture
  bool pasteCapture_ = false;      // that capture is a paste's: a step, not a new history
  bool settledInCommand_ = false;  // the running command took its own step
  StatisticsOf statisticsOf_ = StatisticsOf::Original;
  uint64_t scene_ = 0;
  uint64_t lastScene_ = 0;
  std::map<uint64_t, Scene> scenes_;
};
