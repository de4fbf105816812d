/*
 * Turns a three-quarter arc by a timer that runs between the show and hide events; each tick moves
 * the angle and asks for a repaint.
 */
#include "ui/progress_ring.h"

#include <QPainter>

namespace {

constexpr int kStepDegrees = 30;
constexpr int kStepMs = 60;

}  // namespace

ProgressRing::ProgressRing(int diameter, QColor color, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_color(std::move(color)) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + kStepDegrees) % 360;
        update();
    });
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = std::max(2.0, m_diameter / 9.0);
    QPen pen(m_color, stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QRectF ring = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise when positive, so the negated
    // start turns the ring clockwise: an angle of 30 starts at -480.
    p.drawArc(ring, -m_angle * 16, 270 * 16);
}

void ProgressRing::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_timer.start();
}

void ProgressRing::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer.stop();
}
