// The menu as a table: one row per entry, in order.
#include "app/window/main_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "ops/channels.h"
#include "ui/command.h"

namespace {

// Turns a constant table into the menu bar. BuildMainMenu walks kRows once from top to bottom and
// creates a menu when the first row naming it comes up, so the row order sets both the order on
// the bar and the order inside each menu. Each action keeps its own copy of the handlers with its
// row's command and argument. When triggered, it passes them to Run, which picks the matching
// handler and skips one that is empty.
enum class Command { None, Open, Save, Undo, Redo, Copy, Paste, Quit, Help, Converter, Channels, Gradient, Chart, Diagram };

struct MenuRow {
  // 0 to 4 index kMenus and kMenuNames; 5 is the diagram menu, whose caption and name are set in
  // BuildMainMenu.
  int menu;             // -1: a command on the bar itself
  // Used as the text of the entry itself in every row; menu titles come from kMenus instead.
  const char* caption;  // the menu's caption on its first row
  const char* name;     // object name, where the entry has one
  Command command;
  // Read only for Channels (a mask), Gradient, Chart and Diagram; Run ignores it for the other
  // commands, whose rows hold 0.
  int argument;
};

constexpr const char* kMenus[] = {
    "&Fichier", "Dégradés H&SL", "Dégradés &H", "&Nuancier", "&R-G-B",
};
// Parallel to kMenus: the same index must give the caption and the object name of one menu.
constexpr const char* kMenuNames[] = {"MenuItem1", "MenuItem7", "MenuItem15", "MenuItem22", "MenuItem33"};

// Gradient arguments run on across menus 1 and 2: 0 to 11 in the first, 12 to 17 in the second, so
// "H-&0..60" passes 12. Inserting a gradient row means keeping these numbers in step with what the
// handler expects. A row with menu -1 lands on the bar between the menus around it: the converter
// comes after menu 4 and before menu 5.
constexpr MenuRow kRows[] = {
    {0, "&Ouvrir image (Jpeg) sous...", "MenuItem6", Command::Open, 0},
    {0, "&Sauver image (Jpeg) sous...", "MenuItem5", Command::Save, 0},
    {0, "Annuler", "MenuItemAnnuler", Command::Undo, 0},
    {0, "Rétablir", "MenuItemRetablir", Command::Redo, 0},
    {0, "Copier l'image", "MenuItemCopier", Command::Copy, 0},
    {0, "Coller une image", "MenuItemColler", Command::Paste, 0},
    {0, "&Quitter", "MenuItem2", Command::Quit, 0},
    {1, "&L-Luminosité", "MenuItem13", Command::Gradient, 0},
    {1, "&S-Saturation", "MenuItem12", Command::Gradient, 1},
    {1, "S,L-S&aturation et Luminosité", "MenuItem14", Command::Gradient, 2},
    {1, "H,L-Rouge -> Jaune", "MenuItem27", Command::Gradient, 3},
    {1, "H,L-Jaune -> Vert", "MenuItem28", Command::Gradient, 4},
    {1, "H,L-Vert -> Bleu", "MenuItem29", Command::Gradient, 5},
    {1, "H,L-Bleu clair -> Bleu foncé", "MenuItem30", Command::Gradient, 6},
    {1, "H,L-Bleu foncé -> Violet", "MenuItem31", Command::Gradient, 7},
    {1, "H,L-Violet -> Rouge", "MenuItem32", Command::Gradient, 8},
    {1, "&H-Spectre : Teinte", "MenuItem8", Command::Gradient, 9},
    {1, "H,S-Spectre : &Teinte et Saturation", "MenuItem9", Command::Gradient, 10},
    {1, "H,&L-Spectre : Teinte et L&uminosité", "MenuItem10", Command::Gradient, 11},
    {2, "H-&0..60", "MenuItem16", Command::Gradient, 12},
    {2, "H-&60..120", "MenuItem17", Command::Gradient, 13},
    {2, "H-1&20..180", "MenuItem18", Command::Gradient, 14},
    {2, "H-1&80..240", "MenuItem19", Command::Gradient, 15},
    {2, "H-2&40..300", "MenuItem20", Command::Gradient, 16},
    {2, "H-&300..360", "MenuItem21", Command::Gradient, 17},
    {3, "&6x15 éléments", "MenuItem23", Command::Chart, 0},
    {3, "&10x18 éléments", "MenuItem24", Command::Chart, 1},
    {4, "&Rouge uniquement", "MenuItem34", Command::Channels, ChannelRed},
    {4, "&Vert uniquement", "MenuItem35", Command::Channels, ChannelGreen},
    {4, "&Bleu uniquement", "MenuItem36", Command::Channels, ChannelBlue},
    {4, "R&ouge et Vert uniquement", "MenuItem40", Command::Channels, ChannelRed | ChannelGreen},
    {4, "Ro&uge et Bleu uniquement", "MenuItem41", Command::Channels, ChannelRed | ChannelBlue},
    {4, "Ver&t et Bleu uniquement", "MenuItem42", Command::Channels, ChannelGreen | ChannelBlue},
    {-1, "&Convertisseur RGB", "MenuItem4", Command::Converter, 0},
    {5, "&CIE 1931", "MenuItem11", Command::Diagram, 1},
    {5, "C&IE sRGB D50", "MenuItem25", Command::Diagram, 2},
    {5, "CI&E sRGB D65", "MenuItem26", Command::Diagram, 3},
    {-1, "&Aide", "MenuItem39", Command::Help, 0},
};

// The keys every desktop program answers to, shown beside the captions.
const char* ShortcutOf(Command command) {
  switch (command) {
    case Command::Open: return "Ctrl+O";
    case Command::Save: return "Ctrl+S";
    case Command::Undo: return "Ctrl+Z";
    case Command::Redo: return "Ctrl+Y";
    case Command::Copy: return "Ctrl+C";
    case Command::Paste: return "Ctrl+V";
    case Command::Quit: return "Ctrl+Q";
    case Command::Help: return "F1";
    // Null means the entry gets no shortcut at all.
    default: return nullptr;
  }
}

// Calling an empty std::function throws std::bad_function_call, so each handler is tested first
// and an unwired entry does nothing.
void Run(const MenuHandlers& h, Command command, int argument) {
  switch (command) {
    case Command::None: break;
    case Command::Open: if (h.open) h.open(); break;
    case Command::Save: if (h.save) h.save(); break;
    case Command::Undo: if (h.undo) h.undo(); break;
    case Command::Redo: if (h.redo) h.redo(); break;
    case Command::Copy: if (h.copy) h.copy(); break;
    case Command::Paste: if (h.paste) h.paste(); break;
    case Command::Quit: if (h.quit) h.quit(); break;
    case Command::Help: if (h.help) h.help(); break;
    case Command::Converter: if (h.converter) h.converter(); break;
    // The table holds the mask as an int, since an OR of two channels is not one of the named
    // values; the cast restores the type the handler takes.
    case Command::Channels: if (h.isolateChannels) h.isolateChannels(ChannelMask(argument)); break;
    case Command::Gradient: if (h.gradient) h.gradient(argument); break;
    case Command::Chart: if (h.chart) h.chart(argument); break;
    case Command::Diagram: if (h.diagram) h.diagram(argument); break;
  }
}

}  // namespace

void BuildMainMenu(QMenuBar* bar, const MenuHandlers& handlers) {
  bar->setObjectName(QStringLiteral("MainMenu1"));
  // A null slot means the menu has not been created yet. The size covers indexes 0 to 5, so a
  // seventh menu needs a larger array.
  QMenu* menus[6] = {};
  auto menuFor = [&](int index) {
    if (!menus[index]) {
      // Index 5 lies past the end of both five-element arrays, so its texts must be chosen here
      // before any array access.
      const char* caption = index < 5 ? kMenus[index] : "&Diagramme de chromaticité";
      const char* name = index < 5 ? kMenuNames[index] : "MenuItemDiagramme";
      menus[index] = bar->addMenu(QString::fromUtf8(caption));
      menus[index]->setObjectName(QString::fromUtf8(name));
      // The action that stands for the menu on the bar is a separate object from the menu, so it
      // is named as well.
      menus[index]->menuAction()->setObjectName(QString::fromUtf8(name));
    }
    return menus[index];
  };
  for (const MenuRow& row : kRows) {
    QAction* action = row.menu < 0 ? bar->addAction(QString::fromUtf8(row.caption))
                                   : menuFor(row.menu)->addAction(QString::fromUtf8(row.caption));
    // The names are also lookup keys: TWdMain finds the undo and redo actions through
    // MenuItemAnnuler and MenuItemRetablir, and a changed name would make that search return null.
    if (row.name) action->setObjectName(QString::fromUtf8(row.name));
    if (const char* keys = ShortcutOf(row.command)) action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
    // Redo answers the other habit too.
    if (row.command == Command::Redo)
      action->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
    const Command command = row.command;
    const int argument = row.argument;
    // Captured by value because the lambda outlives this call: TWdMain::BuildMenu passes a local
    // MenuHandlers, and a reference to it would dangle by the time an entry is clicked.
    auto run = [handlers, command, argument] { Run(handlers, command, argument); };
    // Quitting is no command: it ends the one that runs.
    if (command == Command::Quit)
      QObject::connect(action, &QAction::triggered, bar, run);
    else
      ConnectCommand(action, &QAction::triggered, run);
  }
}
