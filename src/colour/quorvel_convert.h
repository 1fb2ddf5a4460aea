// TWdConvert, the RGB converter window " Convertisseur RBG".
#pragma once

#include <QWidget>

class TWdConvert : public QWidget {
  Q_OBJECT

 public:
  explicit TWdConvert(QWidget* mainWindow);
  // Shown centred over the main window.
  void ShowCentred();

 private:
  QWidget* main_;
};
