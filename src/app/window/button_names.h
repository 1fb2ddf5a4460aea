// Names for the buttons that show only a picture: what a screen reader reads
// out and, where the layout gives the button no hint, the tooltip a mouse
// hover shows.
#pragma once

class QWidget;

void NamePictureButtons(QWidget* mainWindow);
