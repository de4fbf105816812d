#pragma once

#include "ui/pos_theme.h"

#include <QRect>

class QPainter;

// The kit's white cards as a delegate or a view paints them: the fill, thin
// outline and corners of CardButton, and the soft shadow of a raised sheet.
// The shadow is blurred once per process and drawn as a nine-patch, so its
// cost does not grow with the card; a card's corners are drawn once per pair
// of colours, and its edges and middle filled as plain rows of pixels.
class CardPainter {
  public:
    CardPainter() = delete;

    static constexpr int kRadius = 12;
    // How far the shadow reaches beyond the card's edges.
    static constexpr int kShadowReach = 12;

    static void paintCard(QPainter& painter, const QRect& card,
                          PosTheme::Colour fill = PosTheme::Colour::surface,
                          PosTheme::Colour outline = PosTheme::Colour::outlineVariant);
    // The shadow under a card that paintCard then draws: its rim beside the
    // card, and only within visible, so a card far taller than the view costs
    // what its visible part does.
    static void paintShadow(QPainter& painter, const QRect& card, const QRect& visible);
    // The card's rect cut down to what can show within visible, its edges
    // that lie beyond it pushed further out than the shadow reaches.
    static QRect visiblePart(const QRect& card, const QRect& visible);
};
