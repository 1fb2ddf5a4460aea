// The file panel's controls.
#include "image/window/file_panel.h"

#include <utility>

#include "ui/command.h"
#include "ui/controls.h"
#include "ui/glyphs.h"
#include "ui/palette.h"

FilePanel::FilePanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("PaFile"));
  setGeometry(658, 626, 192, 66);
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  QPalette p = palette();
  p.setColor(QPalette::Window, palette::PanelCream);
  setPalette(p);
  // A child widget does not paint its own background by default; without this the cream set above
  // would not fill the panel.
  setAutoFillBackground(true);

  SpBLoad = MakeSpeedButton(this, "SpBLoad", {}, QRect(8, 5, 28, 28));
  SpBLoad->setIcon(Glyph(GlyphKind::Open));
  SpeedButton5 = MakeSpeedButton(this, "SpeedButton5", {}, QRect(40, 5, 28, 28));
  SpeedButton5->setIcon(Glyph(GlyphKind::Save));

  CheckBox1 = new QCheckBox(QStringLiteral("Stretch"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setGeometry(90, 10, 90, 20);
  CheckBox1->setFont(CaptionFont());
  // Checked before ConnectCommands has connected anything, so this first toggle runs no command.
  CheckBox1->setChecked(true);
  CheckBox1->setFocusPolicy(Qt::NoFocus);

  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  // Coordinates are relative to the panel: 8 + 176 leaves the same margin of 8 at the right of its
  // 192.
  Edit1->setGeometry(8, 38, 176, 22);
  Edit1->setReadOnly(true);
  Edit1->setFont(CaptionFont());
  QPalette cream = Edit1->palette();
  cream.setColor(QPalette::Base, palette::FieldCream);
  Edit1->setPalette(cream);
}

// Call once: a second call would add connections, and one click would then run two commands. Each
// callback is moved out of the by-value argument.
void FilePanel::ConnectCommands(Commands commands) {
  ConnectCommand(SpBLoad, &QToolButton::clicked, std::move(commands.open));
  ConnectCommand(SpeedButton5, &QToolButton::clicked, std::move(commands.save));
  // PutBackToggle returns the box to its former state when the command is refused, so it keeps
  // matching the picture area.
  ConnectCommand(CheckBox1, &QCheckBox::toggled, std::move(commands.stretch), PutBackToggle(CheckBox1));
}

void FilePanel::ShowFileName(const QString& name) { Edit1->setText(name); }

void FilePanel::ShowFileTip(const QString& tip) { Edit1->setToolTip(tip); }
