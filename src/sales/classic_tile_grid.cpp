/*
 * Creates the buttons once, in the constructor, and places them row by row, so that a slot's index
 * alone gives its row and column.
 */
#include "sales/classic_tile_grid.h"

ClassicTileGrid::ClassicTileGrid(int columns, QSize designSize, QWidget* parent)
    : DesignSurface(designSize, Fit::Stretch, parent), m_columns(columns) {
    // Four columns on a width of 415 have three gaps, leaving 400, so 100 a tile.
    const qreal width = qreal(designSize.width() - (columns - 1) * kGap) / columns;
    const qreal height = qreal(designSize.height() - (kRows - 1) * kGap) / kRows;
    for (int slot = 0; slot < columns * kRows; ++slot) {
        auto* tile = new ClassicButton(this);
        tile->setFontSize(kFontSize);
        const int row = slot / columns;
        const int column = slot % columns;
        placeSelfDrawn(tile, QRectF(column * (width + kGap), row * (height + kGap), width, height));
        m_tiles.append(tile);
    }
}

QString ClassicTileGrid::rowLetter(int slot) const {
    return QString(QChar(u'a' + (slot / m_columns) % kRows));
}
