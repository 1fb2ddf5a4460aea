// The kernel tool in the middle panel Pa10: the title "Sélection des
// Matrices", the preset list CbMatrices, the amplitude row Pa1 with the two
// level buttons, and the kernel editor PaMatrice with its 25 cells. The
// handlers load the kernel, convolve, then take the statistics and the
// auto-memorise steps.
#pragma once

#include <array>
#include <functional>

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include "filters/kernel.h"
#include "image/commands.h"

class UserDialogs;

class KernelPanel : public QWidget {
  Q_OBJECT

 public:
  KernelPanel(QWidget* pa10, ImageCommands& commands, std::function<UserDialogs&()> dialogs);

  // The kernel tool's share of ResetControls.
  void ResetControls();

  const KernelTool& Tool() const { return tool_; }

  // The preset list is one of the four controls an operation locks.
  void SetPresetsEnabled(bool enabled) { CbMatrices->setEnabled(enabled); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CbMatricesChange(int index);
  void SpeedButton4Click();
  void SpeedButton3Click();
  void ComboBox4Change(int index);
  void AmplitudeStep(double step);
  void LevelClick(ConvolutionLevel level);
  void StepCell(int32_t cell, int32_t direction);
  void ValidateCell(int32_t n);

  void ApplyKernel();
  void ShowKernel();
  void ShowLevel();
  void FormatAmplitude();
  CellTexts CellTextsNow() const;
  void ShowInvalidInteger(int32_t cell, const std::string& text);

  QComboBox* CbMatrices;
  QComboBox* ComboBox4;
  QLineEdit* Edit4;
  std::array<QLineEdit*, KernelCells> cells{};  // EdC11 ... EdC55 by number n - 1
  ImageCommands& commands_;
  std::function<UserDialogs&()> dialogs_;
  KernelTool tool_;
  int amplitudeIndex_ = AmplitudeDefaultIndex;  // the list's last accepted entry
  QToolButton* SpdNv1;
  QToolButton* SpdNv2;
};
