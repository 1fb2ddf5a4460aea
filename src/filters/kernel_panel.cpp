// The kernel tool's controls.
#include "filters/kernel_panel.h"

#include "ui/controls.h"

// Builds the kernel tool's title and preset list inside the parent panel, from 300 pixels down.
// The size is taken from the parent once, at construction.
KernelPanel::KernelPanel(QWidget* pa10) : QWidget(pa10) {
  setObjectName(QStringLiteral("KernelPanel"));
  setGeometry(0, 300, pa10->width(), pa10->height() - 300);
  QLabel* title = MakeCaptionPanel(this, "PaTitreMatrices", QRect(6, 4, 180, 22), QColor(51, 191, 174),
                                   QStringLiteral("Sélection des Matrices"), Bevel::Raised);
  title->setFont(CaptionFont(10, true));
  CbMatrices = new QComboBox(this);
  CbMatrices->setObjectName(QStringLiteral("CbMatrices"));
  CbMatrices->setGeometry(6, 30, 180, 22);
  CbMatrices->setFont(CaptionFont());
  CbMatrices->addItem(QStringLiteral("  00  Création"));
}

// Index 0 is valid here because the constructor has already added that item.
void KernelPanel::ResetControls() { SetIndexSilently(CbMatrices, 0); }
