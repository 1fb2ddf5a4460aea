// Start: the application object, the five windows, the event loop.
#include <QApplication>

#include "app/quorvel_main.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TWdMain WdMain;
  WdMain.show();
  return app.exec();
}
