#pragma once

#include <QColor>
#include <QIcon>

// The settings' own small pictures that the shared icon set lacks, drawn with
// QPainter so that every picture the application shows is its own.
class SettingsGlyph {
  public:
    enum class Kind { Speaker, Hourglass, Bin };

    static QIcon icon(Kind kind, const QColor& colour);
};
