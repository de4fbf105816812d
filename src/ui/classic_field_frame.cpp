/*
 * Draws a field's box by stretching one frame picture, either on a caller's painter or as a widget
 * that takes its scale from the design surface. Both go through paintClassicFieldFrame.
 */
#include "ui/classic_field_frame.h"

#include "ui/design_surface.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>

namespace {

const QString kFieldFrame = QStringLiteral(":/assets/classic/pos_campo.png");
// The frame picture is drawn at four times its design size; its corners and
// outline take 5 design pixels of each edge.
constexpr int kFrameZoom = 4;
constexpr int kFrameEdge = 5;

}  // namespace

void paintClassicFieldFrame(QPainter& painter, const QRectF& box, qreal scale) {
    QPixmap frame;
    // The picture is read from the resources only when the shared pixmap cache does not hold it,
    // and the cache may drop it at any time.
    if (!QPixmapCache::find(kFieldFrame, &frame) && frame.load(kFieldFrame)) {
        QPixmapCache::insert(kFieldFrame, frame);
    }
    // The edge on screen follows the scale while the one cut from the picture stays at 5 * 4 = 20
    // pixels: at scale 1.5 the edge is 7.5, rounded to 8. It never falls below 1.
    const int edge = std::max(1, int(std::lround(kFrameEdge * scale)));
    const int source = kFrameEdge * kFrameZoom;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    qDrawBorderPixmap(&painter, box.toRect(), QMargins(edge, edge, edge, edge), frame, frame.rect(),
                      QMargins(source, source, source, source));
}

ClassicFieldFrame::ClassicFieldFrame(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ClassicFieldFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintClassicFieldFrame(painter, rect(), DesignSurface::scaleFor(this));
}
