// TWdMain, the main window: it places the regions built by each subsystem,
// owns the menu, the start timer and the start and closing sequences, and
// hosts the operation frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QFile>
#include <QMainWindow>
#include <QTimer>

#include "image/commands.h"
#include "image/file_state.h"
#include "image/frame.h"
#include "image/picture_history.h"
#include "ui/pending_events.h"

class QAction;
class FileCommands;
class FilePanel;
class ImageBar;
class InspectorPanel;
class KernelPanel;
class OperationPanel;
class PictureArea;
class PictureUndo;
class StatisticsPanel;
class TWdAide;
class TWdConvert;
class TWdHisto;
class TWdWait;
class UserDialogs;
class WorkPainter;

class TWdMain : public QMainWindow, public FrameHost, public ImageCommands {
  Q_OBJECT

 public:
  TWdMain();
  ~TWdMain() override;

  // The frame's host.
  bool ProcessEvents() override;
  void SetControlsEnabled(bool enabled) override;
  int32_t ImageWidth() override;
  int32_t ImageHeight() override;
  void ShowProgress() override;
  void SetProgressCell(int32_t cell, uint32_t colour) override;
  void HideProgress() override;
  void PaintWorkImage(int32_t w, int32_t h) override { PaintBuffer(w, h); }
  void RowFinished(int32_t y, int32_t w) override;
  int32_t RowThreads() override;

  // The commands panels call.
  FrameHost& Frame() override { return *this; }
  void ComputeStatistics(StatisticsOf buffer) override;
  bool AutoMemoriseOn() override;
  void MemoriseResult() override;
  void RecallOriginal() override;

  JobEnd CaptureImage();
  void PaintBuffer(int32_t w, int32_t h);
  // The one place that puts every tool control back to its start setting.
  void ResetControls();

  // A picture named on the command line, opened in place of the built-in one
  // by the first display; a refused one leaves the built-in picture, and its
  // message is shown once the window takes input.
  // The file to open at start, as the bytes of its name.
  void SetStartFile(const std::string& path) { startFile_ = path; }
  void SetStartFile(const QString& path) { startFile_ = QFile::encodeName(path).toStdString(); }

  // Test hooks: where the setting is kept, the dialogs, and the start timer
  // run at once instead of 600 ms later.
  void SetSettingsPath(const QString& path) { settingsPath_ = path; }
  QString SettingsPath() const { return settingsPath_; }
  void SetDialogs(UserDialogs* dialogs);
  void RunStartTimerNow();
  bool StartTimerActive() const { return Timer1.isActive(); }

  PictureArea* Picture() const { return picture_; }
  TWdWait* WdWait() const { return wait_; }
  // Built on its first use: it is not on screen at start, and it costs the
  // start as much as the whole picture area.
  TWdConvert* WdConvert();
  TWdHisto* WdHisto() const { return histo_; }
  TWdAide* WdAide() const { return aide_; }
  InspectorPanel* Inspector() const { return inspector_; }
  const FileState& Files() const { return files_; }

  // "Copier l'image" and "Coller une image".
  void CopyImage();
  void PasteImage();
  // The steps "Annuler" and "Rétablir" walk, as the tests read them.
  const PictureHistory& History() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The statistics panels and histograms of a buffer; Stopped when the
  // program closed during the pass.
  JobEnd MeasureStatistics(StatisticsOf buffer);
  void BuildMenu();
  void FormShow();
  void Timer1Timer();
  // What the start timer runs: capture, statistics, then the window takes input.
  void CaptureStart();
  void StartCaptureTimer();
  void FormClose();
  void LoadSettings();
  void SaveSettings();
  void ShowHelp();
  void SpdMemClick();
  void CkMemChange(bool checked);
  TWdWait* wait_ = nullptr;
  TWdConvert* convert_ = nullptr;
  TWdHisto* histo_ = nullptr;
  TWdAide* aide_ = nullptr;

  StatisticsPanel* stats_ = nullptr;
  ImageBar* bar_ = nullptr;
  PictureArea* picture_ = nullptr;
  QWidget* pa10_ = nullptr;
  KernelPanel* kernel_ = nullptr;
  InspectorPanel* inspector_ = nullptr;
  FilePanel* file_ = nullptr;
  FileCommands* fileCommands_ = nullptr;
  OperationPanel* select_ = nullptr;

  QTimer Timer1;
  FileState files_;
  QString settingsPath_;
  std::string startFile_;
  QString startRefusal_;
  std::unique_ptr<UserDialogs> ownDialogs_;
  UserDialogs* dialogs_ = nullptr;
  PendingEvents pending_;
  std::unique_ptr<WorkPainter> painter_;  // WorkImage onto the picture area
  bool shownOnce_ = false;
  bool closing_ = false;
  bool quietLock_ = false;  // the panels locked with their repaints held back

  std::unique_ptr<PictureUndo> undo_;  // the window side of "Annuler" and "Rétablir"
};
