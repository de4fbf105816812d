#pragma once

#include <QColor>
#include <QIcon>

// The settings' own small pictures that the shared icon set lacks, drawn with
// QPainter so that every picture the application shows is its own.
class SettingsGlyph {
  public:
    enum class Kind { Speaker, Hourglass, Bin };

    static QIcon icon(Kind kind, const QColor& colour);
    // The same with gap pixels (of the 24 of its height) left free on the side
    // where a button's text follows it, and turned to face that text, for
    // buttons whose style sets the icon against the text.
    static QIcon icon(Kind kind, const QColor& colour, int gap, Qt::LayoutDirection direction);
};
