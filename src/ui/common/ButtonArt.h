#pragma once
// Pictures on the faces of the picture buttons and caption pictures, drawn at
// run time (no image files are shipped). The start window, today's view and
// the calendar use the same set, so the buttons look alike everywhere.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

class QPushButton;

namespace ButtonArt {

enum class Pic {
    Settings, // a gear
    Today,    // a calendar page with 今
    Week,     // a calendar page with two weeks of days
    End,      // an open door with an arrow leaving it
    Recipe,   // an open recipe book
    Summary,  // a sheet with a table and a bar chart
    Home,     // a house: back to the start window
};

// The picture on a button face, 40 x 40 pixels.
QIcon icon(Pic kind);

// A picture button whose caption and picture do not fit its face with the
// style's margins takes a smaller picture (down to two thirds), then a
// smaller type, until they do; again whenever its font or size changes (the
// screen font is applied after the buttons are made).
void FitFace(QPushButton* b);

// Words in red on a pink strip that fades to white in its middle, as the
// calendar's caption pictures are drawn.
QPixmap captionPicture(const QString& text, QSize size, qreal pointSize = 12);

} // namespace ButtonArt
