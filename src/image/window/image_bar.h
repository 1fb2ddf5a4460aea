// Pa03, the right of the top bar: recall (SpdImg0), memorise (SpdMem), the
// auto-memorise box CkMem under "Mém. modif.", the histogram button and the
// colour-word field PaNbre. None of it is locked during an operation.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

class ImageBar : public QFrame {
  Q_OBJECT

 public:
  explicit ImageBar(QWidget* parent);

  QToolButton* SpdImg0;
  QToolButton* SpdMem;
  QCheckBox* CkMem;
  QToolButton* SpdHisto;
  QLabel* PaNbre;
};
