// The program's modal dialogs behind one seam, so tests answer them without
// real modal windows.
#pragma once

#include <memory>
#include <string>

#include <QString>

class QFileDialog;
class QWidget;

// The open dialog as ChooseOpenFile runs it: Qt's own (not the desktop's),
// which shows the files the filter names in any letter case.
std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const QString& folder, const QString& proposed,
                                            const QString& filter);

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  // The chosen full path, or an empty string for a cancel.
  virtual QString ChooseOpenFile(QWidget* parent, const QString& folder, const QString& proposed,
                                 const QString& filter);
  // filter lists the file types ("Fichier PNG (*.png)", separated by ";;");
  // the one selected when the dialog closed goes into chosenType.
  virtual QString ChooseSaveFile(QWidget* parent, const QString& folder, const QString& proposed,
                                 const QString& filter, QString* chosenType);
  // The toolkit's standard error box, titled "Quorvel". Its first line says
  // in French what failed; the lines below say why, in French too (the JPEG
  // library's own English follows its French text in parentheses).
  virtual void ShowError(QWidget* parent, const QString& message);
};

// A refusal's text for ShowError: "Impossible d'ouvrir photo.jpg", then on
// the next line the reason: "Fichier ou dossier introuvable".
QString FailureText(const QString& whatFailed, const QString& reason);

// A file name is bytes. Qt's dialogs show it as UTF-8, a byte that is not
// UTF-8 as a replacement character, and give back that text, which no
// longer names the file. Finds the bytes again: each part of path as it is
// written when a file has that name, otherwise the one entry of its folder
// that shows as that part; for the last part, lastHint when it shows as it
// (the proposed save name, whose file does not exist yet). False, with a
// French refusal, when two entries of a folder show alike.
bool PathBytesOf(const QString& path, const std::string& lastHint, std::string& bytes, QString& refusal);

// A file name's bytes as the dialogs and fields show them.
QString ShownName(const std::string& bytes);
