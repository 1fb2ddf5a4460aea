// The converter window's frame.
#include "colour/quorvel_convert.h"
#include "ui/screen_fit.h"

// Builds a fixed-size window and, on each ShowCentred, moves it to the middle of the main window's
// frame, passes it to KeepOnAvailableScreen, then shows, raises and activates it.
TWdConvert::TWdConvert(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      main_(mainWindow) {
  setObjectName(QStringLiteral("WdConvert"));
  setWindowTitle(QStringLiteral(" Convertisseur RBG"));
  setFixedSize(729, 402);
}

void TWdConvert::ShowCentred() {
  const QRect m = main_->frameGeometry();
  move(m.x() + (m.width() - width()) / 2, m.y() + (m.height() - height()) / 2);
  KeepOnAvailableScreen(this);
  show();
  raise();
  activateWindow();
}
