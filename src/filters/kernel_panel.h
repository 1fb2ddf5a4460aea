// The kernel tool in the middle panel Pa10: the title "Sélection des
// Matrices", the preset list CbMatrices and the kernel editor.
#pragma once

#include <QComboBox>
#include <QWidget>

class KernelPanel : public QWidget {
  Q_OBJECT

 public:
  explicit KernelPanel(QWidget* pa10);

  // The kernel tool's share of ResetControls.
  void ResetControls();

  QComboBox* CbMatrices;
};
