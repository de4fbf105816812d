#include "ui/card_painter.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {

// Three box passes of this radius come close to a Gaussian of the reach.
constexpr int kBoxRadius = CardPainter::kShadowReach / 3;
constexpr int kShadowDrop = 2;
constexpr int kShadowAlpha = 40;
// The corner of the nine-patch: the reach and the card's own corner.
constexpr int kPatchMargin = CardPainter::kShadowReach + CardPainter::kRadius;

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
        const int side = 2 * kPatchMargin + 1;
        QImage alpha(side, side, QImage::Format_Alpha8);
        alpha.fill(0);
        {
            QPainter painter(&alpha);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            const int reach = CardPainter::kShadowReach;
            painter.drawRoundedRect(QRectF(reach, reach, side - 2 * reach, side - 2 * reach),
                                    CardPainter::kRadius, CardPainter::kRadius);
        }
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
        const auto stretched = [&](const QRect& source, int width, int height) {
            return patch.copy(source).scaled(width, height, Qt::IgnoreAspectRatio,
                                             Qt::FastTransformation);
        };
        return ShadowPieces{patch, stretched(QRect(m, 0, 1, m), strip, m),
                            stretched(QRect(m, m + 1, 1, m), strip, m),
                            stretched(QRect(0, m, m, 1), m, strip),
                            stretched(QRect(m + 1, m, m, 1), m, strip)};
    }();
    return pieces;
}

// The smallest card whose corners and edges a card of any size shares: its
// corner squares hold the arcs with the outline's half pixel, and its middle
// row and column are the profile of a straight edge.
constexpr int kCorner = CardPainter::kRadius + 1;
constexpr int kCardPatch = 2 * kCorner + 1;

void drawCardPath(QPainter& painter, const QRect& card, PosTheme::Colour fill,
                  PosTheme::Colour outline) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(PosTheme::colour(outline), 1));
    painter.setBrush(PosTheme::colour(fill));
    painter.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), CardPainter::kRadius,
                            CardPainter::kRadius);
}

// The patch of a card of those colours, drawn once per process and theme
// colour: a long list paints a card per row, and an antialiased path costs
// far more than copies.
const QPixmap& cardPatch(PosTheme::Colour fill, PosTheme::Colour outline) {
    static QHash<std::pair<QRgb, QRgb>, QPixmap> patches;
    const std::pair<QRgb, QRgb> key{PosTheme::colour(fill).rgba(),
                                    PosTheme::colour(outline).rgba()};
    auto found = patches.constFind(key);
    if (found == patches.constEnd()) {
        QImage image(kCardPatch, kCardPatch, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawCardPath(painter, image.rect(), fill, outline);
        painter.end();
        found = patches.insert(key, QPixmap::fromImage(image));
    }
    return *found;
}

// Whether the painter draws whole device pixels one for one, so that the
// patch's pixels land where the path's would.
bool paintsWholePixels(const QPainter& painter) {
    const QTransform& transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxTranslate && transform.dx() == int(transform.dx()) &&
           transform.dy() == int(transform.dy());
}

}  // namespace

void CardPainter::paintCard(QPainter& painter, const QRect& card, PosTheme::Colour fill,
                            PosTheme::Colour outline) {
    if (card.width() < kCardPatch || card.height() < kCardPatch || !paintsWholePixels(painter)) {
        painter.save();
        drawCardPath(painter, card, fill, outline);
        painter.restore();
        return;
    }
    const QPixmap& patch = cardPatch(fill, outline);
    const int c = kCorner;
    const int across = card.width() - 2 * c;
    const int down = card.height() - 2 * c;
    const int right = card.right() + 1 - c;
    const int bottom = card.bottom() + 1 - c;
    const int opposite = c + 1;
    painter.save();
    // Pixels copied as they are: a strip drawn along an edge repeats its own.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(card.topLeft(), patch, QRect(0, 0, c, c));
    painter.drawPixmap(QPoint(right, card.top()), patch, QRect(opposite, 0, c, c));
    painter.drawPixmap(QPoint(card.left(), bottom), patch, QRect(0, opposite, c, c));
    painter.drawPixmap(QPoint(right, bottom), patch, QRect(opposite, opposite, c, c));
    // The edges: the patch's middle row and column drawn along them.
    painter.drawPixmap(QRect(card.left() + c, card.top(), across, c), patch, QRect(c, 0, 1, c));
    painter.drawPixmap(QRect(card.left() + c, bottom, across, c), patch, QRect(c, opposite, 1, c));
    painter.drawPixmap(QRect(card.left(), card.top() + c, c, down), patch, QRect(0, c, c, 1));
    painter.drawPixmap(QRect(right, card.top() + c, c, down), patch, QRect(opposite, c, c, 1));
    painter.fillRect(QRect(card.left() + c, card.top() + c, across, down), PosTheme::colour(fill));
    painter.restore();
}

void CardPainter::paintShadow(QPainter& painter, const QRect& card, const QRect& visible) {
    const QRect shown = visiblePart(card, visible);
    if (shown.isEmpty()) {
        return;
    }
    const QRect target = shown.adjusted(-kShadowReach, -kShadowReach + kShadowDrop, kShadowReach,
                                        kShadowReach + kShadowDrop);
    // The nine-patch without its middle, which lies under the card, well
    // inside its corners: stretched over a tall card it would cost the most.
    const ShadowPieces& pieces = shadowPieces();
    const int m = kPatchMargin;
    const int opposite = m + 1;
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
        painter.drawTiledPixmap(top.translated(0, bottom - target.top()), pieces.bottom);
    }
    if (!side.isEmpty()) {
        painter.drawTiledPixmap(side, pieces.left);
        painter.drawTiledPixmap(side.translated(right - target.left(), 0), pieces.right);
    }
}

QRect CardPainter::visiblePart(const QRect& card, const QRect& visible) {
    const int beyond = kPatchMargin + 1;
    const QRect around = visible.adjusted(-beyond, -beyond, beyond, beyond);
    return card.intersected(around);
}
