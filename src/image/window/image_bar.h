// Pa03, the right of the top bar: recall (SpdImg0), memorise (SpdMem), the
// auto-memorise box CkMem under "Mém. modif.", the histogram button and the
// colour-word field PaNbre. None of it is locked during an operation.
#pragma once

#include <functional>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

class ImageBar : public QFrame {
  Q_OBJECT

 public:
  // What the bar's controls start, each as a command.
  struct Commands {
    std::function<void()> recall;                // SpdImg0
    std::function<void()> memorise;              // SpdMem
    std::function<void(bool on)> autoMemorise;   // CkMem
    std::function<void()> histogram;             // SpdHisto
  };

  explicit ImageBar(QWidget* parent);
  void ConnectCommands(Commands commands);

  // CkMem checked.
  bool AutoMemoriseOn() const { return CkMem->isChecked(); }
  // CkMem's caption, "On" or "Off"; SpdMem is of use only while it is off.
  void ShowAutoMemorise(bool on);
  // PaNbre, where the inspector writes the colour word.
  QLabel* ColourWordField() const { return PaNbre; }

 private:
  QToolButton* SpdImg0;
  QToolButton* SpdMem;
  QCheckBox* CkMem;
  QToolButton* SpdHisto;
  QLabel* PaNbre;
};
