// PaFile, the file panel at the bottom right: open (SpBLoad), save
// (SpeedButton5), "Stretch" (CheckBox1) and the file name Edit1.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QToolButton>

class FilePanel : public QFrame {
  Q_OBJECT

 public:
  explicit FilePanel(QWidget* parent);

  QToolButton* SpBLoad;
  QToolButton* SpeedButton5;
  QCheckBox* CheckBox1;
  QLineEdit* Edit1;
};
