// PaSelect, the operation panel on the right: from top to bottom the recall
// buttons, the colour reductions, the places of the median group, the tone
// operations and gamma, the contrast curves and the place of the
// isolated-pixel removal. Each handler runs one operation's road.
#pragma once

#include <functional>
#include <optional>

#include <QComboBox>
#include <QFrame>
#include <QRect>
#include <QToolButton>

#include "image/commands.h"
#include "ops/channels.h"
#include "ops/gamma_list.h"
#include "ops/operation_buttons.h"

class OperationPanel : public QFrame {
  Q_OBJECT

 public:
  // What fills the two places the column keeps for the filters' groups,
  // each called with the panel and its place at its turn in the column, so
  // that the tab order runs from top to bottom as the controls do.
  struct GroupPlaces {
    std::function<void(QWidget* panel, QRect place)> median;  // under the colour reductions
    std::function<void(QWidget* panel, QRect place)> speck;   // under the contrast buttons
  };

  OperationPanel(QWidget* parent, ImageCommands& commands, const GroupPlaces& places);

  // The panel's share of ResetControls: tool lists back to their start entries.
  void ResetControls();

  // The "&R-G-B" menu's entries.
  void IsolateChannelsClick(ChannelMask kept);

 private:
  void Spd00Click();
  // A button of the operation table: its routine with its argument, then
  // the steps its row names.
  void RunButton(const OperationButton& button);
  void ComboBox1Change(int index);
  void SpeedButton43Click();
  void SpeedButton51Click();
  void ApplyGammaStep(const std::optional<GammaStep>& step);
  // The gamma list moved without its change event.
  void ShowGamma(int index);

  // The handler's steps after the frame: statistics, then auto-memorise.
  void Finish(AfterOperation after);

  ImageCommands& commands_;
  QComboBox* ComboBox1;
  QToolButton* Spd00;
  QToolButton* SpdImg2;
  int gammaIndex_ = GammaDefaultIndex;  // the entry ComboBox1 last showed by a command
};
