// The program's modal dialogs behind one seam, so tests answer them without
// real modal windows.
#pragma once

#include <memory>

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
  virtual QString ChooseSaveFile(QWidget* parent, const QString& folder, const QString& proposed);
  // The toolkit's standard error box, titled "Quorvel". Its first line says
  // in French what failed; the lines below say why, in French too (the JPEG
  // library's own English follows its French text in parentheses).
  virtual void ShowError(QWidget* parent, const QString& message);
};

// A refusal's text for ShowError: "Impossible d'ouvrir photo.jpg", then on
// the next line the reason: "Fichier ou dossier introuvable".
QString FailureText(const QString& whatFailed, const QString& reason);
