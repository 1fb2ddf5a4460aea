// PaSelect, the operation panel on the right: from top to bottom the recall
// buttons, the colour reductions, the tone operations and gamma, the median
// and the isolated-pixel removal. Each handler runs one operation's road.
#pragma once

#include <QComboBox>
#include <optional>

#include <QFrame>
#include <QToolButton>

#include "filters/isolated_pixels.h"
#include "image/commands.h"
#include "ops/gamma_list.h"
#include "ops/operation_buttons.h"

class OperationPanel : public QFrame {
  Q_OBJECT

 public:
  OperationPanel(QWidget* parent, ImageCommands& commands);

  // The panel's share of ResetControls: tool lists back to their start entries.
  void ResetControls();

  // The "&R-G-B" menu's entries; kept is a set of ChannelMask values.
  void IsolateChannelsClick(int kept);

  QComboBox* ComboBox1;
  QComboBox* ComboBox6;
  QComboBox* ComboBox2;

  // The tolerance of the isolated-pixel removal, kept for the whole run.
  int32_t Delta = DeltaAtStart;

 private:
  void Spd00Click();
  // A button of the operation table: its routine with its argument, then
  // the steps its row names.
  void RunButton(const OperationButton& button);
  void MedianClick(int n);
  void ComboBox6Change(int index);
  void ComboBox2Change(int index);
  void ComboBox1Change(int index);
  void SpeedButton43Click();
  void SpeedButton51Click();
  void ApplyGammaStep(const std::optional<GammaStep>& step);

  // The handler's steps after the frame: statistics, then auto-memorise.
  void Finish(AfterOperation after);

  ImageCommands& commands_;
  QToolButton* Spd00;
  QToolButton* SpdImg2;
  int squareIndex_ = 0;  // ComboBox6's last accepted entry
};
