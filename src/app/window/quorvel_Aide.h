// TWdAide, the help window: first steps and a word on each tool, with the
// box "Ne plus afficher au démarrage" kept in the settings file.
#pragma once

#include <QCheckBox>
#include <QWidget>

class TWdAide : public QWidget {
  Q_OBJECT

 public:
  explicit TWdAide(QWidget* mainWindow);

  // Places the window as it is shown: 140 pixels left of the main window,
  // its top at half the main window's height less 40, then moved just
  // enough to lie wholly on the available screen area.
  void FormShow();

  // CheckAide, "Ne plus afficher au démarrage": the window then stays
  // closed at start.
  bool SkipAtStart() const { return CheckAide->isChecked(); }
  void SetSkipAtStart(bool skip) { CheckAide->setChecked(skip); }

 private:
  QCheckBox* CheckAide;
  QWidget* main_;
};
