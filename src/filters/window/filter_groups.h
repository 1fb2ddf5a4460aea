// The two filter groups that sit in the operation panel's column: the five
// "Médian Cut" buttons, and the "Suppression des" / "pixels isolés" group
// with the square sizes ComboBox6 and the tolerance "Delta" ComboBox2. Each
// is built into the place the panel keeps for it, its controls children of
// that panel; the main window decides what goes where.
#pragma once

#include <cstdint>

#include <QObject>
#include <QRect>

#include "filters/isolated_pixels.h"
#include "image/commands.h"

class QComboBox;
class QWidget;

class MedianGroup : public QObject {
  Q_OBJECT

 public:
  MedianGroup(QWidget* panel, QRect place, ImageCommands& commands);

 private:
  void MedianClick(int32_t n);

  ImageCommands& commands_;
};

class SpeckGroup : public QObject {
  Q_OBJECT

 public:
  SpeckGroup(QWidget* panel, QRect place, ImageCommands& commands);

  // The removal's tolerance, as "Delta" shows it.
  int32_t Delta() const { return delta_; }

 private:
  void ComboBox6Change(int index);
  void ComboBox2Change(int index);

  ImageCommands& commands_;
  QComboBox* ComboBox6;
  QComboBox* ComboBox2;
  // Read by the removal at every row: a new "Delta" takes effect at once.
  int32_t delta_ = DeltaAtStart;
  int squareIndex_ = 0;  // ComboBox6's last accepted entry
};
