/*
 * Draws line icons from code on a 24 x 24 grid. PosIcon::icon() wraps a kind and a colour in an
 * engine that draws nothing until QIcon asks for a size; the engine then looks in its own cache
 * and, on a miss, calls PosIcon::pixmap(), which sets up the painter and hands it to drawKind().
 * Sizes arrive at the engine in device pixels and are turned into logical ones before drawing. The
 * layout direction is read at drawing time, so it is part of the cache key.
 */
#include "ui/pos_icon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

#include <cmath>

namespace {

// The icons that show a way to go, drawn for a left-to-right interface.
bool pointsAWay(PosIcon::Kind kind) {
    using Kind = PosIcon::Kind;
    // Only the kinds listed here are mirrored in a right-to-left interface; a new icon that points
    // along the reading direction has to be added.
    return kind == Kind::Back || kind == Kind::ChevronRight || kind == Kind::SignIn;
}

// Every icon is drawn on a 24 x 24 grid.
void drawKind(QPainter& p, PosIcon::Kind kind) {
    using Kind = PosIcon::Kind;
    // Each case relies on the caller's pen, empty brush and grid scale. A case that fills a shape
    // saves and restores the painter around it, so that the brush does not leak into later shapes.
    // A kind without a case would leave the pixmap transparent.
    switch (kind) {
        case Kind::Book: {
            p.drawRoundedRect(QRectF(5, 3, 14, 18), 1.5, 1.5);
            p.drawLine(QPointF(8, 3), QPointF(8, 21));
            p.drawLine(QPointF(11, 8), QPointF(16, 8));
            p.drawLine(QPointF(11, 11), QPointF(16, 11));
            break;
        }
        case Kind::Sliders: {
            for (int i = 0; i < 3; ++i) {
                const qreal y = 6 + i * 6;
                p.drawLine(QPointF(3, y), QPointF(21, y));
                // The knobs sit at x 8, 15 and 11 on the lines at y 6, 12 and 18.
                const qreal x = i == 1 ? 15 : (i == 0 ? 8 : 11);
                p.save();
                p.setBrush(p.pen().color());
                p.drawEllipse(QPointF(x, y), 2.2, 2.2);
                p.restore();
            }
            break;
        }
        case Kind::Wireless: {
            for (int i = 0; i < 3; ++i) {
                const qreal r = 4 + i * 4;
                // drawArc() takes sixteenths of a degree, counted counter-clockwise from three
                // o'clock. From 45 over 90 degrees is the top quarter, here with radii 4, 8 and 12
                // around the dot at (12, 18).
                p.drawArc(QRectF(12 - r, 18 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
            }
            p.save();
            p.setBrush(p.pen().color());
            p.drawEllipse(QPointF(12, 18), 1.4, 1.4);
            p.restore();
            break;
        }
        case Kind::Printer: {
            p.drawRect(QRectF(7, 3, 10, 5));
            p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
            p.drawRect(QRectF(7, 14, 10, 7));
            p.drawLine(QPointF(9, 17), QPointF(15, 17));
            break;
        }
        case Kind::SignIn: {
            p.drawPolyline(
                QPolygonF({QPointF(14, 4), QPointF(19, 4), QPointF(19, 20), QPointF(14, 20)}));
            p.drawLine(QPointF(4, 12), QPointF(14, 12));
            p.drawPolyline(QPolygonF({QPointF(10, 8), QPointF(14, 12), QPointF(10, 16)}));
            break;
        }
        case Kind::Microphone: {
            p.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
            // From 180 over 180 degrees is the lower half of the ellipse. Its lowest point is (12,
            // 17), where the stand begins.
            p.drawArc(QRectF(6, 6, 12, 11), 180 * 16, 180 * 16);
            p.drawLine(QPointF(12, 17), QPointF(12, 21));
            p.drawLine(QPointF(9, 21), QPointF(15, 21));
            break;
        }
        case Kind::SpeakingPerson: {
            p.drawEllipse(QPointF(8.5, 8), 3.8, 3.8);
            QPainterPath shoulders;
            shoulders.moveTo(2, 20);
            shoulders.cubicTo(2, 16, 5, 14.5, 8.5, 14.5);
            shoulders.cubicTo(12, 14.5, 15, 16, 15, 20);
            p.drawPath(shoulders);
            // The sound leaves the mouth, clear of the head.
            for (const qreal r : {3.2, 6.4}) {
                // Runs from 50 degrees below to 50 above three o'clock, so both waves open to the
                // right.
                p.drawArc(QRectF(14.5 - r, 8 - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
            }
            break;
        }
        case Kind::Receipt: {
            QPainterPath path;
            path.moveTo(6, 3);
            path.lineTo(18, 3);
            path.lineTo(18, 21);
            // Cuts the torn edge from right to left: the first tooth goes through (16.5, 19.5) to
            // (15, 21), the fourth ends at (6, 21). Closing the path then draws the left side.
            for (int i = 0; i < 4; ++i) {
                path.lineTo(16.5 - i * 3, 19.5);
                path.lineTo(15 - i * 3, 21);
            }
            path.closeSubpath();
            p.drawPath(path);
            p.drawLine(QPointF(9, 8), QPointF(15, 8));
            p.drawLine(QPointF(9, 11.5), QPointF(15, 11.5));
            p.drawLine(QPointF(9, 15), QPointF(13, 15));
            break;
        }
        case Kind::Settings: {
            QPainterPath gear;
            constexpr int teeth = 8;
            for (int i = 0; i < teeth * 2; ++i) {
                // Sixteen points, 22.5 degrees apart, alternate between radius 9 and 7, which
                // gives eight teeth.
                const qreal angle = M_PI * i / teeth;
                const qreal r = (i % 2 == 0) ? 9.0 : 7.0;
                const QPointF point(12 + r * std::cos(angle), 12 + r * std::sin(angle));
                // The first point has to open the path; a line there would start from the origin.
                i == 0 ? gear.moveTo(point) : gear.lineTo(point);
            }
            gear.closeSubpath();
            p.drawPath(gear);
            p.drawEllipse(QPointF(12, 12), 3, 3);
            break;
        }
        case Kind::Visibility:
        case Kind::VisibilityOff: {
            QPainterPath eye;
            eye.moveTo(2, 12);
            // The control point only pulls the curve: with it at y 3 the lid peaks at 7.5, halfway
            // between 12 and 3. The lower lid mirrors this at 16.5.
            eye.quadTo(12, 3, 22, 12);
            eye.quadTo(12, 21, 2, 12);
            p.drawPath(eye);
            p.drawEllipse(QPointF(12, 12), 3, 3);
            if (kind == Kind::VisibilityOff) {
                p.drawLine(QPointF(4, 4), QPointF(20, 20));
            }
            break;
        }
        case Kind::Person: {
            p.drawEllipse(QPointF(12, 8), 4, 4);
            // Only the upper half of the ellipse is drawn: shoulders from (4, 21) to (20, 21),
            // with the top at y 14.
            p.drawArc(QRectF(4, 14, 16, 14), 0, 180 * 16);
            break;
        }
        case Kind::Lock: {
            p.drawRoundedRect(QRectF(5, 10, 14, 11), 2, 2);
            // The ellipse's centre is at y 10, the top edge of the body, so the half arc ends
            // exactly on it at x 8 and 16.
            p.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
            p.drawLine(QPointF(8, 10), QPointF(8, 9.5));
            p.drawLine(QPointF(16, 10), QPointF(16, 9.5));
            break;
        }
        case Kind::Back: {
            p.drawLine(QPointF(4, 12), QPointF(20, 12));
            p.drawPolyline(QPolygonF({QPointF(10, 6), QPointF(4, 12), QPointF(10, 18)}));
            break;
        }
        case Kind::Fingerprint: {
            for (int i = 0; i < 4; ++i) {
                const qreal r = 2.5 + i * 2.5;
                // A negative span runs clockwise, here over the top. The innermost ridge goes from
                // 200 to -20 degrees and the outermost from 170 to 10, so each stays symmetric
                // about the vertical while the outer ones cover less of the circle.
                p.drawArc(QRectF(12 - r, 13 - r, 2 * r, 2 * r), (200 - i * 10) * 16,
                          -(220 - i * 20) * 16);
            }
            p.drawLine(QPointF(12, 12), QPointF(12, 17));
            break;
        }
        case Kind::Image:
        case Kind::ImageNotSupported: {
            p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
            p.drawPolyline(QPolygonF({QPointF(3, 17), QPointF(9, 11), QPointF(13, 15),
                                      QPointF(16, 12), QPointF(21, 17)}));
            if (kind == Kind::Image) {
                p.drawEllipse(QPointF(16, 8.5), 1.6, 1.6);
            } else {
                p.drawLine(QPointF(2, 2), QPointF(22, 22));
            }
            break;
        }
        case Kind::Refresh: {
            // Starts at 60 degrees and stops at 340, leaving an 80 degree gap on the right. The
            // arrowhead sits at the 60 degree end, near (15.5, 6).
            p.drawArc(QRectF(5, 5, 14, 14), 60 * 16, 280 * 16);
            p.drawPolyline(QPolygonF({QPointF(19.5, 3.5), QPointF(16.5, 6), QPointF(20, 9)}));
            break;
        }
        case Kind::Add: {
            p.drawLine(QPointF(12, 5), QPointF(12, 19));
            p.drawLine(QPointF(5, 12), QPointF(19, 12));
            break;
        }
        case Kind::Place: {
            QPainterPath pin;
            pin.moveTo(12, 21);
            pin.cubicTo(QPointF(7, 15), QPointF(5, 12), QPointF(5, 9.5));
            // Unlike drawArc(), arcTo() takes whole degrees. It starts at (5, 9.5), where the
            // curve before it ended, and sweeps clockwise over the top to (19, 9.5), so no joining
            // line appears.
            pin.arcTo(QRectF(5, 2.5, 14, 14), 180, -180);
            pin.cubicTo(QPointF(19, 12), QPointF(17, 15), QPointF(12, 21));
            p.drawPath(pin);
            p.drawEllipse(QPointF(12, 9.5), 2.5, 2.5);
            break;
        }
        case Kind::Check: {
            p.drawPolyline(QPolygonF({QPointF(4.5, 12.5), QPointF(9.5, 17.5), QPointF(19.5, 6.5)}));
            break;
        }
        case Kind::Search: {
            p.drawEllipse(QPointF(10, 10), 6, 6);
            p.drawLine(QPointF(14.5, 14.5), QPointF(20.5, 20.5));
            break;
        }
        case Kind::Flash: {
            p.drawPolygon(QPolygonF({QPointF(13, 2), QPointF(5, 13), QPointF(11, 13),
                                     QPointF(10, 22), QPointF(19, 10), QPointF(13, 10)}));
            break;
        }
        case Kind::SwitchCamera:
        case Kind::CameraOff: {
            QPainterPath body;
            body.moveTo(3, 8);
            body.lineTo(7, 8);
            body.lineTo(9, 5);
            body.lineTo(15, 5);
            body.lineTo(17, 8);
            body.lineTo(21, 8);
            body.lineTo(21, 19);
            body.lineTo(3, 19);
            body.closeSubpath();
            p.drawPath(body);
            // Both kinds share the body; one gets a lens and a slash, the other two turning
            // arrows.
            if (kind == Kind::CameraOff) {
                p.drawEllipse(QPointF(12, 13), 3.5, 3.5);
                p.drawLine(QPointF(2, 3), QPointF(22, 22));
            } else {
                // The two arcs cover 30 to 180 and 210 to 360 degrees, leaving a gap of 30 before
                // each. The arrowheads are half-turn images of each other about (12, 13), so
                // moving one means moving the other.
                p.drawArc(QRectF(8, 9.5, 8, 7), 30 * 16, 150 * 16);
                p.drawArc(QRectF(8, 9.5, 8, 7), 210 * 16, 150 * 16);
                p.drawPolyline(
                    QPolygonF({QPointF(16.5, 10), QPointF(15.5, 12), QPointF(13.7, 11)}));
                p.drawPolyline(QPolygonF({QPointF(7.5, 16), QPointF(8.5, 14), QPointF(10.3, 15)}));
            }
            break;
        }
        case Kind::BarcodeScanner: {
            p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(3, 4), QPointF(7, 4)}));
            p.drawPolyline(QPolygonF({QPointF(17, 4), QPointF(21, 4), QPointF(21, 8)}));
            p.drawPolyline(QPolygonF({QPointF(21, 16), QPointF(21, 20), QPointF(17, 20)}));
            p.drawPolyline(QPolygonF({QPointF(7, 20), QPointF(3, 20), QPointF(3, 16)}));
            for (const qreal x : {7.0, 10.0, 11.5, 14.5, 17.0}) {
                p.drawLine(QPointF(x, 8), QPointF(x, 16));
            }
            break;
        }
        case Kind::Truck: {
            p.drawRect(QRectF(2, 6, 12, 10));
            p.drawPolyline(QPolygonF({QPointF(14, 9), QPointF(18, 9), QPointF(22, 13),
                                      QPointF(22, 16), QPointF(14, 16)}));
            p.drawEllipse(QPointF(6.5, 17.5), 2, 2);
            p.drawEllipse(QPointF(17.5, 17.5), 2, 2);
            break;
        }
        case Kind::Upload: {
            p.drawLine(QPointF(12, 4), QPointF(12, 16));
            p.drawPolyline(QPolygonF({QPointF(7, 9), QPointF(12, 4), QPointF(17, 9)}));
            p.drawPolyline(
                QPolygonF({QPointF(4, 16), QPointF(4, 20), QPointF(20, 20), QPointF(20, 16)}));
            break;
        }
        case Kind::Hourglass: {
            p.drawLine(QPointF(6, 3), QPointF(18, 3));
            p.drawLine(QPointF(6, 21), QPointF(18, 21));
            p.drawPolyline(QPolygonF(
                {QPointF(7, 3), QPointF(7, 7), QPointF(12, 12), QPointF(7, 17), QPointF(7, 21)}));
            p.drawPolyline(QPolygonF({QPointF(17, 3), QPointF(17, 7), QPointF(12, 12),
                                      QPointF(17, 17), QPointF(17, 21)}));
            break;
        }
        case Kind::PersonAdd: {
            // The figure is that of Person moved two units to the left, which makes room for the
            // plus sign.
            p.drawEllipse(QPointF(10, 8), 4, 4);
            p.drawArc(QRectF(2, 14, 16, 14), 0, 180 * 16);
            p.drawLine(QPointF(19, 6), QPointF(19, 12));
            p.drawLine(QPointF(16, 9), QPointF(22, 9));
            break;
        }
        case Kind::ManageAccount: {
            p.drawEllipse(QPointF(10, 8), 4, 4);
            p.drawArc(QRectF(2, 14, 16, 14), 0, 180 * 16);
            p.drawEllipse(QPointF(18.5, 15.5), 2.2, 2.2);
            for (int i = 0; i < 4; ++i) {
                // Four angles, 45 degrees apart, are enough for eight teeth, because each pass
                // also draws the opposite one. They run from radius 3.2 to 4.2 and so stay clear
                // of the circle of 2.2.
                const qreal a = i * M_PI / 4;
                p.drawLine(QPointF(18.5 + 3.2 * std::cos(a), 15.5 + 3.2 * std::sin(a)),
                           QPointF(18.5 + 4.2 * std::cos(a), 15.5 + 4.2 * std::sin(a)));
                p.drawLine(QPointF(18.5 - 3.2 * std::cos(a), 15.5 - 3.2 * std::sin(a)),
                           QPointF(18.5 - 4.2 * std::cos(a), 15.5 - 4.2 * std::sin(a)));
            }
            break;
        }
        case Kind::Close: {
            p.drawLine(QPointF(6, 6), QPointF(18, 18));
            p.drawLine(QPointF(18, 6), QPointF(6, 18));
            break;
        }
        case Kind::Stop: {
            p.drawRoundedRect(QRectF(6, 6, 12, 12), 1.5, 1.5);
            break;
        }
        case Kind::ChevronRight: {
            p.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)}));
            break;
        }
        case Kind::Error: {
            p.drawEllipse(QPointF(12, 12), 9, 9);
            p.drawLine(QPointF(12, 7.5), QPointF(12, 13));
            // The pen's round cap turns a single point into a dot as wide as the line.
            p.drawPoint(QPointF(12, 16.5));
            break;
        }
        case Kind::Save: {
            p.drawPolygon(QPolygonF(
                {QPointF(4, 4), QPointF(17, 4), QPointF(20, 7), QPointF(20, 20), QPointF(4, 20)}));
            p.drawRect(QRectF(8, 4, 7, 5));
            p.drawRect(QRectF(7, 13, 10, 7));
            break;
        }
        case Kind::CheckCircle: {
            p.drawEllipse(QPointF(12, 12), 9, 9);
            p.drawPolyline(QPolygonF({QPointF(7.5, 12.5), QPointF(10.5, 15.5), QPointF(16.5, 9)}));
            break;
        }
        case Kind::Envelope: {
            p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 1.5, 1.5);
            p.drawPolyline(QPolygonF({QPointF(3.5, 7), QPointF(12, 13), QPointF(20.5, 7)}));
            break;
        }
    }
}

// An icon drawn at the size and scale it is shown at, the first time it is
// shown so: a screen's icons cost one drawing each, not one for every size a
// button might ask for.
class LineIconEngine final : public QIconEngine {
  public:
    LineIconEngine(PosIcon::Kind kind, const QColor& color) : m_kind(kind), m_color(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // The rectangle is in logical units while scaledPixmap() expects device pixels: 24 x 24 on
        // a screen of ratio 2 asks for 48 x 48. A painter without a device counts as ratio 1.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // The size in device pixels, as QIcon asks for it.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        // Back to logical units, and square on the shorter side: 48 x 30 at scale 2 gives 15. A
        // scale or size of zero or less ends in an empty pixmap.
        const int side = scale > 0 ? qRound(qMin(size.width(), size.height()) / scale) : 0;
        if (side <= 0) {
            return {};
        }
        // The scale is kept as a whole percentage, 1.25 as 125, so that keys compare exactly. The
        // icon state is left out because the drawing does not depend on it.
        const Drawn key{side, qRound(scale * 100), mode, QGuiApplication::layoutDirection()};
        if (const auto found = m_drawn.constFind(key); found != m_drawn.cend()) {
            return found.value();
        }
        // Drawn in the plain colour first; the style then derives the other modes from this
        // picture.
        QPixmap drawn = PosIcon::pixmap(m_kind, side, m_color, scale);
        // Disabled and selected looks come from the style, as for any other icon.
        if (mode != QIcon::Normal && qApp) {
            QStyleOption option;
            option.palette = QApplication::palette();
            drawn = QApplication::style()->generatedIconPixmap(mode, drawn, &option);
        }
        // Stored after the style's change, so a later hit returns the finished look for that mode.
        m_drawn.insert(key, drawn);
        return drawn;
    }

    // The copy takes the drawings made so far along; after that each engine fills its own cache.
    QIconEngine* clone() const override { return new LineIconEngine(*this); }
    QString key() const override { return QStringLiteral("PosIcon"); }

  private:
    // Whatever alters the picture must be a field here, or the cache would return a drawing made
    // for other conditions. Kind and colour are missing because they are fixed for an engine's
    // life.
    struct Drawn {
        int side;
        int percent;
        QIcon::Mode mode;
        Qt::LayoutDirection direction;
        friend bool operator==(const Drawn&, const Drawn&) = default;
        friend size_t qHash(const Drawn& drawn, size_t seed = 0) {
            return qHashMulti(seed, drawn.side, drawn.percent, int(drawn.mode),
                              int(drawn.direction));
        }
    };

    PosIcon::Kind m_kind;
    QColor m_color;
    QHash<Drawn, QPixmap> m_drawn;
};

}  // namespace

QPixmap PosIcon::pixmap(Kind kind, int size, const QColor& color, qreal devicePixelRatio) {
    // The size is logical and the pixmap has size times ratio pixels on each side: 24 at ratio 2
    // makes 48. With the ratio set on it, the painter below works in logical units.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (pointsAWay(kind) && QGuiApplication::layoutDirection() == Qt::RightToLeft) {
        // The flip comes before the grid scale, so the shift is the full logical size and not 24.
        // At size 48 the tip of Back, at grid x 4, lands on 48 - 8 = 40.
        painter.translate(size, 0);
        painter.scale(-1, 1);
    }
    painter.scale(size / 24.0, size / 24.0);
    // The width is in grid units and grows with the icon: at size 48 the line is 3.6 wide.
    QPen pen(color, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    drawKind(painter, kind);
    return pixmap;
}

QIcon PosIcon::icon(Kind kind, const QColor& color) {
    // QIcon takes ownership of the engine. The colour is fixed here, so a change of colour needs a
    // new icon.
    return QIcon(new LineIconEngine(kind, color));
}
