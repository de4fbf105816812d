#include "ui/card_painter.h"

#include <qdrawutil.h>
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

}  // namespace

void CardPainter::paintCard(QPainter& painter, const QRect& card, PosTheme::Colour fill,
                            PosTheme::Colour outline) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(PosTheme::colour(outline), 1));
    painter.setBrush(PosTheme::colour(fill));
    painter.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.restore();
}

void CardPainter::paintShadow(QPainter& painter, const QRect& card, const QRect& visible) {
    const QRect shown = visiblePart(card, visible);
    if (shown.isEmpty()) {
        return;
    }
    const QRect target = shown.adjusted(-kShadowReach, -kShadowReach + kShadowDrop, kShadowReach,
                                        kShadowReach + kShadowDrop);
    const QMargins corners(kPatchMargin, kPatchMargin, kPatchMargin, kPatchMargin);
    qDrawBorderPixmap(&painter, target, corners, shadowPatch());
}

QRect CardPainter::visiblePart(const QRect& card, const QRect& visible) {
    const int beyond = kPatchMargin + 1;
    const QRect around = visible.adjusted(-beyond, -beyond, beyond, beyond);
    return card.intersected(around);
}
