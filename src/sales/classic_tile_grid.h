#pragma once

#include "ui/classic_button.h"
#include "ui/design_surface.h"

#include <QList>

// A fixed grid of sprite tiles, 5 apart both ways, that fills its design
// area exactly. It always holds the same number of tiles, whatever the list
// it shows; the grids above it decide what each tile says and does.
class ClassicTileGrid : public DesignSurface {
    Q_OBJECT

  public:
    static constexpr int kGap = 5;
    static constexpr int kRows = 5;
    static constexpr qreal kFontSize = 12;

    ClassicTileGrid(int columns, QSize designSize, QWidget* parent = nullptr);

    int columns() const { return m_columns; }
    const QList<ClassicButton*>& tiles() const { return m_tiles; }
    // "a" to "e" for the grid rows 1 to 5.
    QString rowLetter(int slot) const;

  private:
    int m_columns;
    QList<ClassicButton*> m_tiles;
};
