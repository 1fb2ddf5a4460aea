// One row per picture button of the main window.
#include "app/window/button_names.h"

#include <QToolButton>
#include <QWidget>

namespace {

// Gives buttons their accessible names and tooltips from a constant table, looking each one up by
// object name under the main window, so its children must exist before the call. A row whose
// button is not found is skipped.
struct PictureButton {
  const char* name;
  const char* accessibleName;
  const char* hint;  // only where the layout has none
};

constexpr PictureButton kButtons[] = {
    {"SpdImg0", "Image initiale", nullptr},
    {"SpdMem", "Mémoriser l'image modifiée", nullptr},
    {"SpdHisto", "Afficher ou cacher l'histogramme", nullptr},
    {"SpBLoad", "Ouvrir une image Jpeg", " Ouvrir une image (Jpeg) "},
    {"SpeedButton5", "Sauver l'image en Jpeg", " Sauver l'image (Jpeg) "},
};

}  // namespace

void NamePictureButtons(QWidget* mainWindow) {
  for (const PictureButton& b : kButtons) {
    auto* button = mainWindow->findChild<QToolButton*>(QString::fromUtf8(b.name));
    if (!button) continue;
    button->setAccessibleName(QString::fromUtf8(b.accessibleName));
    // A tooltip already set is kept, and a null hint adds none.
    if (b.hint && button->toolTip().isEmpty()) button->setToolTip(QString::fromUtf8(b.hint));
  }
}
