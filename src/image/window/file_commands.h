// OpenImage and SaveImage with their dialogs, the file state, and the
// "Stretch" box, wired to the file panel's buttons. The main window hands
// over its picture area, panels and file state, and three hooks: the dialog
// seam, ResetControls and the start of the capture timer.
#pragma once

#include <functional>
#include <string>

#include <QObject>
#include <QString>

#include "image/file_state.h"
#include "image/picture_open.h"
#include "image/window/picture_area.h"

class FilePanel;
class StatisticsPanel;
class UserDialogs;
class QWidget;

class FileCommands : public QObject {
  Q_OBJECT

 public:
  struct Hooks {
    std::function<UserDialogs&()> dialogs;
    std::function<void()> resetControls;
    std::function<void()> startCaptureTimer;
  };

  FileCommands(QWidget* window, PictureArea* picture, FilePanel* panel, StatisticsPanel* size,
               FileState& files, Hooks hooks);

  void OpenImage();
  // Loads a given file the way OpenImage loads the chosen one: the same
  // refusals and messages, fit, file state and capture. path is the file
  // name's bytes (a Linux name need not be UTF-8). When refusal is given, a
  // refusal's text is put there instead of being shown, and so is the
  // notice of a damaged colour profile (the file then opens all the same).
  bool OpenPath(const std::string& path, QString* refusal = nullptr);
  // A picture opened from elsewhere (the clipboard) shown as an opened file
  // is: the name field and its tooltip, the sizes, the fit, the tool
  // controls and the capture after the usual wait.
  void ShowOpened(const QString& name, const std::string& nameBytes, OpenedPicture& opened,
                  const PictureColour& colour, PictureArea::ViewDecoder decodeView = {});
  void SaveImage();
  // A refusal's text (FailureText) in the error box.
  void ShowRefusal(const QString& text);
  void CheckBox1Change(bool checked);

  static const QString OpenFilter;
  // The save dialog's file types, JPEG first, and the rule that picks the
  // encoder from the chosen name and type.
  static const QString SaveJpegType, SavePngType, SaveFilter;
  static bool SavesAsPng(const QString& path, const QString& chosenType);

 private:
  QWidget* window_;
  PictureArea* picture_;
  FilePanel* panel_;
  StatisticsPanel* size_;
  FileState& files_;
  Hooks hooks_;
  QString openProposal_ = QStringLiteral("*.jpg");
};
