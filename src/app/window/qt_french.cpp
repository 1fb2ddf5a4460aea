// Loads qtbase_fr from Qt's translations folder.
#include "app/window/qt_french.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

// Gives the translator to app as its child, so it lives as long as the application, and deletes it
// if loading or installing fails.
bool InstallQtFrench(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}
