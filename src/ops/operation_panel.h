// PaSelect, the operation panel on the right: from top to bottom the recall
// buttons, the colour reductions, the tone operations and gamma, the median
// and the isolated-pixel removal. Each handler runs one operation's road.
#pragma once

#include <QFrame>
#include <QToolButton>

#include "image/commands.h"

class OperationPanel : public QFrame {
  Q_OBJECT

 public:
  OperationPanel(QWidget* parent, ImageCommands& commands);

  // The panel's share of ResetControls: tool lists back to their start entries.
  void ResetControls();

  // The "&R-G-B" menu's entries; kept is a set of ChannelBit values.
  void IsolateChannelsClick(int kept);

 private:
  void Spd00Click();

  ImageCommands& commands_;
  QToolButton* Spd00;
  QToolButton* SpdImg2;
};
