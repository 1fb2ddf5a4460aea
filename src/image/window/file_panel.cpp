// The file panel's controls.
#include "image/window/file_panel.h"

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
  setAutoFillBackground(true);

  SpBLoad = MakeSpeedButton(this, "SpBLoad", {}, QRect(8, 5, 28, 28));
  SpBLoad->setIcon(Glyph(GlyphKind::Open));
  SpeedButton5 = MakeSpeedButton(this, "SpeedButton5", {}, QRect(40, 5, 28, 28));
  SpeedButton5->setIcon(Glyph(GlyphKind::Save));

  CheckBox1 = new QCheckBox(QStringLiteral("Stretch"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setGeometry(90, 10, 90, 20);
  CheckBox1->setFont(CaptionFont());
  CheckBox1->setChecked(true);
  CheckBox1->setFocusPolicy(Qt::NoFocus);

  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setGeometry(8, 38, 176, 22);
  Edit1->setReadOnly(true);
  Edit1->setFont(CaptionFont());
  QPalette cream = Edit1->palette();
  cream.setColor(QPalette::Base, palette::FieldCream);
  Edit1->setPalette(cream);
}
