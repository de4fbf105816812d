#pragma once

#include <QRectF>
#include <QString>
#include <QStringView>

class QPainter;

// One text drawn as a run of its own, in its own direction. A painter lays a
// text out in the application's direction, whatever the widget's: in a right
// to left interface a Portuguese name's final stop moves to its start, an
// amount's " €" before its digits, and two texts drawn side by side read as
// one. Drawn as a run, a caption, a name, an amount, a code or a date reads
// as written, and stays in the cell it was given.
class TextRun {
  public:
    TextRun() = delete;

    // The direction of the text's first letter of a script with one; left to
    // right for a text without any (an amount, a date, a code of digits).
    static Qt::LayoutDirection directionOf(QStringView text);

    // Draws text in box with QPainter::drawText's flags, their horizontal
    // alignment taken as the side it names on the screen (left is left).
    static void draw(QPainter& painter, const QRectF& box, int flags, const QString& text);
};
