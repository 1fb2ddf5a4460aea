// Start: the command line, Qt's French texts, the five windows, the event loop.
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QStringList>

#include "app/qt_french.h"
#include "app/quorvel_main.h"

namespace {

constexpr const char kUsage[] =
    "Utilisation : quorvel [FICHIER.jpg]\n"
    "Atelier de couleur et de traitement d'image.\n"
    "\n"
    "  FICHIER.jpg    image JPEG ouverte au démarrage à la place de l'image intégrée\n"
    "  -h, --help     affiche cette aide et quitte\n"
    "  -v, --version  affiche la version et quitte\n";

bool Is(const char* arg, const char* shortName, const char* longName) {
  return std::strcmp(arg, shortName) == 0 || std::strcmp(arg, longName) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before the window system is reached, so they work without a display.
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (Is(argv[i], "-h", "--help")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (Is(argv[i], "-v", "--version")) {
      std::puts("Quorvel " QUORVEL_VERSION);
      return 0;
    }
  }

  QApplication app(argc, argv);  // takes Qt's own options (-platform, ...) out of the arguments
  QCoreApplication::setApplicationName(QStringLiteral("quorvel"));
  InstallQtFrench(app);

  QStringList files;
  bool options = true;
  for (const QString& arg : QCoreApplication::arguments().mid(1)) {
    if (options && arg == QLatin1String("--")) {
      options = false;
    } else if (options && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
      std::fprintf(stderr, "quorvel : option inconnue %s\n%s", qPrintable(arg), kUsage);
      return 2;
    } else {
      files << arg;
    }
  }
  if (files.size() > 1) {
    std::fprintf(stderr, "quorvel : une seule image à la fois\n%s", kUsage);
    return 2;
  }

  TWdMain WdMain;
  if (!files.isEmpty()) WdMain.SetStartFile(files.first());
  WdMain.show();
  return app.exec();
}
