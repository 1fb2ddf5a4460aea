// PaFile, the file panel at the bottom right: open (SpBLoad), save
// (SpeedButton5), "Stretch" (CheckBox1) and the file name Edit1.
#pragma once

#include <functional>

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QToolButton>

class FilePanel : public QFrame {
  Q_OBJECT

 public:
  // What the panel's controls start, each as a command.
  struct Commands {
    std::function<void()> open;               // SpBLoad
    std::function<void()> save;               // SpeedButton5
    std::function<void(bool on)> stretch;     // CheckBox1
  };

  explicit FilePanel(QWidget* parent);
  void ConnectCommands(Commands commands);

  // Edit1: the file's name, and its tooltip.
  void ShowFileName(const QString& name);
  void ShowFileTip(const QString& tip);
  QString FileName() const { return Edit1->text(); }
  QString FileTip() const { return Edit1->toolTip(); }

 private:
  QToolButton* SpBLoad;
  QToolButton* SpeedButton5;
  QCheckBox* CheckBox1;
  QLineEdit* Edit1;
};
