// The help window's lines and its placement each time it is shown.
#include "app/window/quorvel_Aide.h"

#include <QFontMetrics>

#include "ui/controls.h"
#include "ui/palette.h"
#include "ui/screen_fit.h"

namespace {

// Builds the help window from a table of text lines and positions it beside the main window. The
// constructor goes down the table with a running y, making one label per line, then puts the check
// box below them at a fixed place. FormShow only moves the window; TWdMain::ShowHelp calls it
// before showing a hidden window, so a visible one stays where the user put it.
struct HelpLine {
  bool heading;
  const char* text;
};

// The first row that is not a heading is special: the constructor sets the raised title right
// after its text, so that row must remain the sentence the title completes.
constexpr HelpLine kLines[] = {
    {true, "- Première utilisation..."},
    {false, "Trouvez, au milieu de l'écran, à droite"},
    {false, "En dessous, choisissez la matrice \"01 Repoussage\"."},
    {false, "Vous avez créé votre 1ère transformation matricielle !"},
    {false, "Cliquez maintenant sur \"Nhsl\" de la rubrique Noirs et Blancs."},
    {false, "La modification de l'image a été faite sur l'image originelle..."},
    {false, "Pour conserver à chaque fois la transformation, validez \"Mém. modif\" (en haut)."},
    {false, "A noter que les matrices se ressemblent mais sont toutefois différentes."},
    {false, "Vous pouvez créer vos propres matrices (\"00 Création\") mais pas les sauver."},
    {false, "Cette application est de permettre une première approche de la gestion des images."},
    {false, "A chaque programmeur d'apporter son propre développement..."},
    {true, "- nCubesRGB,  H,  S  et  L"},
    {false, "RGB : Réduction de 1, 2, 3, 4, 5, 8, 16 et 32 couleurs (Indice de 0 à 255)."},
    {false, "H : Réduction de 2, 4, 6, 8, 10, 12, 24, 36 et 72 couleurs (Indice de 0 à 359)."},
    {false, "S  : Réduction de 2, 4, 5, 10, 20 et 25 couleurs (Indice de 0 à 100)."},
    {false, "L  : Réduction de 2, 4, 5, 10, 20 et 34 couleurs (Indice de 0 à 100)."},
    {true, "- Médian Cut"},
    {false, "Détermination de la couleur médiane. Comparez \"9\" avec \"8\" (RGB)."},
    {true, "- Noir et blanc.  Négatif"},
    {false, "Boutton \"Nhsl\": encodage HSL.   \"Ny\": encodage RGB.   \"Nég.\": négatif de l'image."},
    {true, "- Gamma"},
    {false, "On peut faire varier le Gamma de 0,1 en 0,1.  \"+\": Obscurcissement,  \"-\": Eclaircissement."},
    {true, "- Suppression des pixels isolés"},
    {false, "Les pixels du carré de contour (NxN px) doivent être de couleurs proches."},
    {false, "La proximité peut être modifiée par \"Delta\""},
};

}  // namespace

// FormShow reads the position and height of mainWindow, so it must not be null.
TWdAide::TWdAide(QWidget* mainWindow)
    // A tool window of the main window: above it while Quorvel is active,
    // never above other programs, and below every dialog and message box.
    : QWidget(mainWindow, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint),
      main_(mainWindow) {
  setObjectName(QStringLiteral("WdAide"));
  setWindowTitle(QStringLiteral(" Aide"));
  setFixedSize(541, 540);
  QFrame* panel = MakePanel(this, "Panel1", QRect(0, 0, 541, 540), palette::FieldCream);

  // Serves only to measure the first body line; its size must match the 9 given to that line's
  // label, or the title would overlap the text or leave a gap.
  const QFont bodyFont = CaptionFont(9);
  int y = 8;
  bool firstBody = true;
  for (const HelpLine& line : kLines) {
    const QString text = QString::fromUtf8(line.text);
    if (line.heading) {
      // A heading takes 24 pixels in all, 4 above and 20 from its top to the next line: the first
      // sits at 12 and the first body line at 32.
      y += 4;
      MakeLabel(panel, text, QRect(10, y, 520, 18), 10, true);
      y += 20;
      continue;
    }
    QLabel* label = MakeLabel(panel, text, QRect(26, y, 510, 17), 9);
    if (firstBody) {
      // The teal title copies the look of the main window's kernel title.
      const int after = 26 + QFontMetrics(bodyFont).horizontalAdvance(text) + 8;
      QLabel* title = MakeCaptionPanel(panel, "PaMatrices", QRect(after, y - 2, 150, 20),
                                       palette::TitleTeal, QStringLiteral("Sélection des Matrices"),
                                       Bevel::Raised);
      title->setFont(CaptionFont(9, true));
      firstBody = false;
    }
    (void)label;
    // With 6 headings and 19 body lines y ends at 8 + 144 + 323 = 475. The check box starts at
    // 510, which leaves room for two more body lines.
    y += 17;
  }

  CheckAide = new QCheckBox(QStringLiteral("Ne plus afficher au démarrage"), panel);
  CheckAide->setObjectName(QStringLiteral("CheckAide"));
  CheckAide->setFont(CaptionFont(9));
  CheckAide->setGeometry(300, 510, 230, 20);
}

void TWdAide::FormShow() {
  // The main window's own y plays no part: with x at 400 and a height of 712, the window goes to
  // (260, 316).
  move(main_->x() - 140, main_->height() / 2 - 40);
  // Has to follow the move, since a main window near the left edge gives a negative x: 100 becomes
  // -40.
  KeepOnAvailableScreen(this);
}
