// The colours of the windows' panels, fields and captions, named for where
// they are used, so that two panels meant to match take one colour and a
// change of look is made in one place. Drawings (charts, diagrams, glyphs)
// keep their own colours beside the code that draws them.
#pragma once

#include <QColor>
#include <QRgb>

namespace palette {

// The tool panels: operations, files, the kernel editor's column, pixel values.
inline constexpr QColor PanelCream(255, 244, 217);
// Read-only fields and text panels: the file name, the counter, the
// statistics values, the help and progress windows.
inline constexpr QColor FieldCream(255, 251, 240);
// The top bar and its statistics panels.
inline constexpr QColor BarOrange(253, 211, 134);
// Around the picture, where an unstretched picture does not reach: the
// panel behind the picture area and the pixels the area fills there.
inline constexpr QRgb PictureGreyRgb = 0xFFD2D2D2;  // R = G = B = 210
inline constexpr QColor PictureGrey(qRed(PictureGreyRgb), qGreen(PictureGreyRgb), qBlue(PictureGreyRgb));
// The main window's ground and the sunken boxes of the pixel values.
inline constexpr QColor White(255, 255, 255);
// The caption "Sélection des Matrices", in the main window and in the help.
inline constexpr QColor TitleTeal(51, 191, 174);
// The three mean panels of the statistics, each tinted by its channel.
inline constexpr QColor MeanRed(255, 200, 200);
inline constexpr QColor MeanGreen(200, 255, 200);
inline constexpr QColor MeanBlue(200, 220, 255);
// The text of the picture counter.
inline constexpr QColor CounterBlue(0, 0, 255);
// A field that has just refused what was typed into it.
inline constexpr QColor RefusedField(255, 205, 205);

}  // namespace palette
