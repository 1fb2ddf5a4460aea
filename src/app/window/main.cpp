// Start: the command line, Qt's French texts, the five windows, the event loop.
#include <cstdio>
#include <cstring>
#include <string>

#include <QApplication>
#include <QStyle>
#include <QStringList>

#include "app/window/qt_french.h"
#include "app/start_picture_job.h"
#include "app/window/quorvel_main.h"
#include "image/pixel.h"
#include "ui/deferred_icons.h"
#include "ui/font_warmup.h"

namespace {

constexpr const char kUsage[] =
    "Utilisation : quorvel [FICHIER.jpg]\n"
    "Atelier de couleur et de traitement d'image.\n"
    "\n"
    "  FICHIER.jpg    image JPEG, PNG, TIFF ou WebP ouverte au démarrage à la place de l'image intégrée\n"
    "  -h, --help     affiche cette aide et quitte\n"
    "  -v, --version  affiche la version et quitte\n";

bool Is(const char* arg, const char* shortName, const char* longName) {
  return std::strcmp(arg, shortName) == 0 || std::strcmp(arg, longName) == 0;
}

// The toolkit's own options, which QApplication takes out of the arguments,
// with whether each takes a value: "-platform offscreen", "-style=fusion".
struct ToolkitOption {
  const char* name;
  bool value;
};
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", true}, {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"geometry", true}, {"qwindowicon", true}, {"icon", true},
    {"qwindowtitle", true}, {"title", true}, {"session", true}, {"style", true},
    {"stylesheet", true}, {"display", true}, {"name", true}, {"visual", true}, {"dialogs", true},
    {"reverse", false}, {"widgetcount", false}, {"nograb", false}, {"dograb", false},
    {"sync", false}, {"qmljsdebugger", false}};

// How many arguments a toolkit option at argv[i] takes up (0 if it is none).
int ToolkitOptionLength(const char* arg) {
  const char* name = arg + 1;
  if (*name == '-') ++name;
  for (const ToolkitOption& option : kToolkitOptions) {
    const size_t length = std::strlen(option.name);
    if (std::strncmp(name, option.name, length) != 0) continue;
    if (name[length] == '\0') return option.value ? 2 : 1;
    if (name[length] == '=') return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered, or refused, before the window system is reached, so that they
  // work without a display.
  int pictures = 0;
  const char* picture = nullptr;  // the name's own bytes: Qt's arguments are decoded text
  bool early = true;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (early && std::strcmp(arg, "--") == 0) {
      early = false;
    } else if (early && arg[0] == '-' && arg[1] != '\0') {
      if (Is(arg, "-h", "--help")) {
        std::fputs(kUsage, stdout);
        return 0;
      }
      if (Is(arg, "-v", "--version")) {
        std::puts("Quorvel " QUORVEL_VERSION);
        return 0;
      }
      const int length = ToolkitOptionLength(arg);
      if (length == 0) {
        std::fprintf(stderr, "quorvel : option inconnue %s\n%s", arg, kUsage);
        return 2;
      }
      i += length - 1;
    } else {
      ++pictures;
      picture = arg;
    }
  }
  if (pictures > 1) {
    std::fprintf(stderr, "quorvel : une seule image à la fois\n%s", kUsage);
    return 2;
  }

  // The start picture is decoded and rendered, and fontconfig reads its
  // caches, while the toolkit starts and the windows are built.
  BeginStartPicture(MaxSide, MaxSide);
  FontConfigWarmup fonts;
  // The menu bar stays in the window, whatever the desktop: the window's
  // layout counts on its 20 pixels, and asking the session bus for a global
  // menu cost about 4 ms of every start.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  QApplication app(argc, argv);  // takes Qt's own options (-platform, ...) out of the arguments
  QCoreApplication::setApplicationName(QStringLiteral("quorvel"));
  // The style the toolkit picked (or -style named), its menu bar's overflow
  // icons read only if ever drawn.
  QApplication::setStyle(new DeferredIconStyle(QApplication::style()->name()));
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
  fonts.Join();
  if (!files.isEmpty() && picture) WdMain.SetStartFile(std::string(picture));
  WdMain.show();
  return app.exec();
}
