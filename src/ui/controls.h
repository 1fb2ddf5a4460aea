// Small helpers that build the controls every window uses, one per control
// kind: a panel with bevel and colour, a caption panel, a label, a speed
// button, and a combo box whose index is set without its change event.
#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QToolButton>

class QComboBox;

enum class Bevel { None, Raised, Lowered };

// The captions' typeface, at a size in points.
QFont CaptionFont(int pointSize = 9, bool bold = false);

// A panel at a place, with a background colour (invalid colour: inherited).
QFrame* MakePanel(QWidget* parent, const char* name, QRect geometry, QColor colour = {},
                  Bevel bevel = Bevel::Raised);

// A panel that shows a caption centred, like a read-only value field.
QLabel* MakeCaptionPanel(QWidget* parent, const char* name, QRect geometry, QColor colour = {},
                         const QString& caption = {}, Bevel bevel = Bevel::Lowered);

QLabel* MakeLabel(QWidget* parent, const QString& text, QRect geometry, int pointSize = 9,
                  bool bold = false, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

// A flat button with a caption or a picture; the hint becomes the tooltip unchanged, its
// surrounding spaces included.
QToolButton* MakeSpeedButton(QWidget* parent, const char* name, const QString& caption,
                             QRect geometry, const QString& hint = {}, int pointSize = 9,
                             bool bold = false);

// Sets the font size and boldness of a button at run time.
void SetButtonFont(QToolButton* button, int pointSize, bool bold);

// Selects an entry (or -1) without running the list's change handler.
void SetIndexSilently(QComboBox* list, int index);
