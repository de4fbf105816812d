/*
 * Paints cards and their shadows from small pixmaps that are drawn once and kept, so that a
 * repaint mostly fills and copies. paintCard() fills the straight parts and takes the corners from
 * cardCorners(), or draws the whole path where pixels would not line up. paintShadow() lays
 * corners and tiled edges from shadowPieces() around the part of the card that visiblePart()
 * leaves. The pixmaps live in function statics, so the shadow keeps the colour it had on first
 * use.
 */
#include "ui/card_painter.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <map>
#include <tuple>

namespace {

// Three box passes of this radius come close to a Gaussian of the reach.
constexpr int kBoxRadius = CardPainter::kShadowReach / 3;
constexpr int kShadowDrop = 2;
constexpr int kShadowAlpha = 40;
// The corner of the nine-patch: the reach and the card's own corner.
constexpr int kPatchMargin = CardPainter::kShadowReach + CardPainter::kRadius;

// Replaces each pixel by the mean of the 2 * kBoxRadius + 1 pixels around it, along rows or
// columns. A line is copied first, as the sums need neighbours that at(i) overwrites. Pixels
// outside count as 0 while the divisor stays the same: with a radius of 1, a line of 90, 90, 90
// becomes 60, 90, 60.
void boxBlurRows(QImage& alpha, bool vertical) {
    const int length = vertical ? alpha.height() : alpha.width();
    const int lines = vertical ? alpha.width() : alpha.height();
    QList<int> line(length);
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> uchar& {
            return vertical ? alpha.scanLine(i)[l] : alpha.scanLine(l)[i];
        };
        for (int i = 0; i < length; ++i) {
            line[i] = at(i);
        }
        for (int i = 0; i < length; ++i) {
            int sum = 0;
            for (int k = i - kBoxRadius; k <= i + kBoxRadius; ++k) {
                sum += k >= 0 && k < length ? line[k] : 0;
            }
            at(i) = uchar(sum / (2 * kBoxRadius + 1));
        }
    }
}

// A card as small as its corners allow, blurred, in the shadow's colour.
const QPixmap& shadowPatch() {
    static const QPixmap patch = [] {
        // Two margins and one middle pixel, which the edge strips repeat.
        const int side = 2 * kPatchMargin + 1;
        QImage alpha(side, side, QImage::Format_Alpha8);
        alpha.fill(0);
        {
            // The block ends the painter before the blur writes to the image's bytes.
            QPainter painter(&alpha);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            const int reach = CardPainter::kShadowReach;
            painter.drawRoundedRect(QRectF(reach, reach, side - 2 * reach, side - 2 * reach),
                                    CardPainter::kRadius, CardPainter::kRadius);
        }
        // Each pass spreads the shape by kBoxRadius, at most a third of the reach, so three passes
        // stay within the empty border left around it.
        for (int pass = 0; pass < 3; ++pass) {
            boxBlurRows(alpha, false);
            boxBlurRows(alpha, true);
        }
        QImage tinted(alpha.size(), QImage::Format_ARGB32_Premultiplied);
        tinted.fill(Qt::transparent);
        QPainter painter(&tinted);
        QColor shadow = PosTheme::colour(PosTheme::Colour::scrim);
        shadow.setAlpha(kShadowAlpha);
        painter.fillRect(tinted.rect(), shadow);
        // Multiplies the colour already there by the mask's alpha: 255 keeps kShadowAlpha, 0
        // leaves the pixel transparent.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, alpha);
        painter.end();
        return QPixmap::fromImage(tinted);
    }();
    return patch;
}

// The patch's corners, and its edges as strips of their middle pixels
// repeated: tiled along a side, they draw it without scaling anything.
struct ShadowPieces {
    static constexpr int kStrip = 256;

    QPixmap corners;
    QPixmap top;
    QPixmap bottom;
    QPixmap left;
    QPixmap right;
};

const ShadowPieces& shadowPieces() {
    static const ShadowPieces pieces = [] {
        const QPixmap& patch = shadowPatch();
        const int m = kPatchMargin;
        const int strip = ShadowPieces::kStrip;
        // Each source is one pixel thick along the edge, so the unsmoothed scaling merely repeats
        // it; longer strips need fewer tiles.
        const auto stretched = [&](const QRect& source, int width, int height) {
            return patch.copy(source).scaled(width, height, Qt::IgnoreAspectRatio,
                                             Qt::FastTransformation);
        };
        // Index m is the middle pixel, so the bottom and right pieces start at m + 1.
        return ShadowPieces{patch, stretched(QRect(m, 0, 1, m), strip, m),
                            stretched(QRect(m, m + 1, 1, m), strip, m),
                            stretched(QRect(0, m, m, 1), m, strip),
                            stretched(QRect(m + 1, m, m, 1), m, strip)};
    }();
    return pieces;
}

// Past the corner's curve: what lies beyond it along an edge is straight.
constexpr int kCardCorner = CardPainter::kRadius + 1;

void drawRoundedCard(QPainter& painter, const QRectF& card, const QColor& fill,
                     const QColor& outline) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    // A pen 1 wide is centred on the path: half a pixel inwards puts the line on the outermost
    // pixels instead of across two rows.
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), CardPainter::kRadius,
                            CardPainter::kRadius);
}

// The smallest card with these colours at a pixel ratio, drawn once: its
// four corners are every card's.
const QPixmap& cardCorners(const QColor& fill, const QColor& outline, int ratio) {
    // std::map keeps its entries in place when others are added, so references returned earlier
    // stay valid.
    static std::map<std::tuple<QRgb, QRgb, int>, QPixmap> drawn;
    const std::tuple key{fill.rgba(), outline.rgba(), ratio};
    if (const auto known = drawn.find(key); known != drawn.end()) {
        return known->second;
    }
    const int side = 2 * kCardCorner + 1;
    QImage image(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    // The image has ratio times the pixels each way, while the painter goes on working in logical
    // units.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        drawRoundedCard(painter, QRectF(0, 0, side, side), fill, outline);
    }
    return drawn.emplace(key, QPixmap::fromImage(image)).first->second;
}

}  // namespace

void CardPainter::paintCard(QPainter& painter, const QRect& card, PosTheme::Colour fill,
                            PosTheme::Colour outline) {
    const QColor fillColour = PosTheme::colour(fill);
    const QColor outlineColour = PosTheme::colour(outline);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const int c = kCardCorner;
    // The pieces need at least one pixel between the corners, no scaling or rotation, and a whole
    // pixel ratio: at 1.5 the copied corners could miss the pixel grid.
    const bool pieces = card.width() > 2 * c && card.height() > 2 * c &&
                        painter.transform().type() <= QTransform::TxTranslate &&
                        ratio == std::round(ratio);
    painter.save();
    if (!pieces) {
        drawRoundedCard(painter, QRectF(card), fillColour, outlineColour);
        painter.restore();
        return;
    }
    // Only the corners are curves: the straight edges and the middle are
    // plain rows of pixels, far cheaper to fill than the antialiased path.
    const int left = card.left();
    const int top = card.top();
    // QRect::right() is the last pixel inside: a card at 10 that is 100 wide has right() 109, and
    // 110 here. bottom works alike.
    const int right = card.right() + 1;
    const int bottom = card.bottom() + 1;
    const int across = card.width() - 2 * c;
    const int down = card.height() - 2 * c;
    // The three fills leave the corner squares untouched, so the background shows beyond the
    // curves. The outline follows because it lies over the fill.
    painter.fillRect(left + c, top, across, card.height(), fillColour);
    painter.fillRect(left, top + c, c, down, fillColour);
    painter.fillRect(right - c, top + c, c, down, fillColour);
    painter.fillRect(left + c, top, across, 1, outlineColour);
    painter.fillRect(left + c, bottom - 1, across, 1, outlineColour);
    painter.fillRect(left, top + c, 1, down, outlineColour);
    painter.fillRect(right - 1, top + c, 1, down, outlineColour);
    const QPixmap& corners = cardCorners(fillColour, outlineColour, int(ratio));
    // Source rectangles count the pixmap's own pixels, targets logical units: at ratio 2 a corner
    // of c units is read as 2 * c pixels, and far also skips the middle unit.
    const int p = c * int(ratio);
    const int far = (c + 1) * int(ratio);
    painter.drawPixmap(QRect(left, top, c, c), corners, QRect(0, 0, p, p));
    painter.drawPixmap(QRect(right - c, top, c, c), corners, QRect(far, 0, p, p));
    painter.drawPixmap(QRect(left, bottom - c, c, c), corners, QRect(0, far, p, p));
    painter.drawPixmap(QRect(right - c, bottom - c, c, c), corners, QRect(far, far, p, p));
    painter.restore();
}

void CardPainter::paintShadow(QPainter& painter, const QRect& card, const QRect& visible) {
    const QRect shown = visiblePart(card, visible);
    if (shown.isEmpty()) {
        return;
    }
    // The drop moves the whole shadow down, so it reaches 2 further below the card and 2 less
    // above it.
    const QRect target = shown.adjusted(-kShadowReach, -kShadowReach + kShadowDrop, kShadowReach,
                                        kShadowReach + kShadowDrop);
    // The nine-patch without its middle, which lies under the card, well
    // inside its corners: stretched over a tall card it would cost the most.
    const ShadowPieces& pieces = shadowPieces();
    const int m = kPatchMargin;
    const int opposite = m + 1;
    // Where the right and bottom corner pieces start. The strip between them is as wide as the
    // card less twice kRadius; at zero or below, isEmpty() skips it.
    const int right = target.right() + 1 - m;
    const int bottom = target.bottom() + 1 - m;
    const QRect top(target.left() + m, target.top(), right - target.left() - m, m);
    const QRect side(target.left(), target.top() + m, m, bottom - target.top() - m);
    painter.drawPixmap(target.topLeft(), pieces.corners, QRect(0, 0, m, m));
    painter.drawPixmap(QPoint(right, target.top()), pieces.corners, QRect(opposite, 0, m, m));
    painter.drawPixmap(QPoint(target.left(), bottom), pieces.corners, QRect(0, opposite, m, m));
    painter.drawPixmap(QPoint(right, bottom), pieces.corners, QRect(opposite, opposite, m, m));
    if (!top.isEmpty()) {
        painter.drawTiledPixmap(top, pieces.top);
        // The opposite edges have the same size, so the rectangle is only moved across.
        painter.drawTiledPixmap(top.translated(0, bottom - target.top()), pieces.bottom);
    }
    if (!side.isEmpty()) {
        painter.drawTiledPixmap(side, pieces.left);
        painter.drawTiledPixmap(side.translated(right - target.left(), 0), pieces.right);
    }
}

// Limits the shadow's cost to the view. An edge cut here lies beyond the view by more than a patch
// corner, so its false corners stay out of sight: in a view 600 high, a card 5000 high is cut to
// at most 600 + 2 * beyond. A card just outside keeps a part, as its shadow may reach in; one
// further away gives an empty rectangle.
QRect CardPainter::visiblePart(const QRect& card, const QRect& visible) {
    const int beyond = kPatchMargin + 1;
    const QRect around = visible.adjusted(-beyond, -beyond, beyond, beyond);
    return card.intersected(around);
}
