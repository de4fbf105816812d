#include "ui/classic_button.h"

#include "ui/classic_theme.h"
#include "ui/design_surface.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int kRippleMs = 320;
const QString kOneLineLabel = QStringLiteral("Fechar");

struct LaidOutLine {
    QTextLine line;
    qreal top;
};

}  // namespace

ClassicButton::ClassicButton(QWidget* parent)
    : QAbstractButton(parent), m_sprite(ClassicSprite::named(QString())) {
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onTap) {
            // The action may rebuild or drop this button.
            const std::function<void()> onTap = m_onTap;
            onTap();
        }
    });
}

ClassicButton::ClassicButton(const QString& label, const QString& sprite, qreal fontSize,
                             QWidget* parent)
    : ClassicButton(parent) {
    setLabel(label);
    setSprite(sprite);
    setFontSize(fontSize);
}

void ClassicButton::setLabel(const QString& label) {
    if (label != text()) {
        setText(label);
        // Named as shown: the button's own accessible text would drop every
        // "&", and is the label itself otherwise.
        setAccessibleName(label.contains(u'&') ? label : QString());
        update();
    }
}

void ClassicButton::setSprite(const QString& fileName) {
    if (fileName != m_spriteName) {
        m_spriteName = fileName;
        m_sprite = ClassicSprite::named(fileName);
        update();
    }
}

void ClassicButton::setOnTap(std::function<void()> onTap) {
    m_onTap = std::move(onTap);
    setEnabled(bool(m_onTap));
}

void ClassicButton::setSelected(bool selected) {
    if (selected != m_selected) {
        m_selected = selected;
        update();
    }
}

void ClassicButton::setFontSize(qreal fontSize) {
    if (fontSize != m_fontSize) {
        m_fontSize = fontSize;
        update();
    }
}

void ClassicButton::setContent(QWidget* content) {
    if (content == m_content) {
        return;
    }
    delete m_content;
    m_content = content;
    if (content) {
        content->setParent(this);
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        content->setGeometry(rect());
        content->show();
    }
    update();
}

int ClassicButton::shownFrame() const {
    if (m_selected) {
        return 1;
    }
    return isDown() ? 2 : 0;
}

void ClassicButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal scale = DesignSurface::scaleFor(this);
    const QRectF box = rect();
    QPainterPath rounded;
    const qreal radius = ClassicTheme::kButtonRadius * scale;
    rounded.addRoundedRect(box, radius, radius);
    painter.setClipPath(rounded);
    painter.drawPixmap(QPointF(0, 0),
                       m_sprite.frame(shownFrame(), kFrames, size(), devicePixelRatioF()));
    if (!m_content) {
        paintLabel(painter, box, scale);
    }
    if (m_ripple && m_ripple->state() == QAbstractAnimation::Running) {
        const qreal progress = m_ripple->currentValue().toReal();
        const qreal reach = std::hypot(box.width(), box.height());
        QColor colour = ClassicTheme::ripple();
        colour.setAlphaF(colour.alphaF() * (1.0 - progress));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(m_rippleCentre, reach * (0.2 + 0.8 * progress),
                            reach * (0.2 + 0.8 * progress));
    }
}

void ClassicButton::paintLabel(QPainter& painter, const QRectF& box, qreal scale) const {
    if (text().isEmpty()) {
        return;
    }
    const QFont font = ClassicTheme::font(m_fontSize * scale, true);
    const qreal lineHeight = font.pixelSize() * ClassicTheme::kButtonLineHeight;
    const qreal inset = 2 * scale;
    const qreal width = box.width() - 2 * inset;
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(text() == kOneLineLabel ? QTextOption::NoWrap
                                               : QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(text(), font);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<LaidOutLine> lines;
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(option.wrapMode() == QTextOption::NoWrap ? 1e6 : width);
        lines.push_back({line, height});
        height += lineHeight;
    }
    layout.endLayout();
    const qreal top = box.top() + (box.height() - height) / 2;
    const qreal shadow = std::max<qreal>(1, scale);
    for (const LaidOutLine& laid : lines) {
        const qreal x = box.left() + (box.width() - laid.line.naturalTextWidth()) / 2;
        // Centre the glyphs of each line inside its line height.
        const qreal y = top + laid.top + (lineHeight - laid.line.height()) / 2;
        painter.setPen(ClassicTheme::buttonLabelShadow());
        laid.line.draw(&painter, QPointF(x, y + shadow));
        painter.setPen(ClassicTheme::buttonLabel());
        laid.line.draw(&painter, QPointF(x, y));
    }
}

void ClassicButton::mousePressEvent(QMouseEvent* event) {
    QAbstractButton::mousePressEvent(event);
    if (isDown()) {
        m_rippleCentre = event->position();
        if (!m_ripple) {
            // Made at the first tap: most buttons of a screen are never tapped.
            m_ripple = new QVariantAnimation(this);
            m_ripple->setStartValue(0.0);
            m_ripple->setEndValue(1.0);
            m_ripple->setDuration(kRippleMs);
            connect(m_ripple, &QVariantAnimation::valueChanged, this, [this] { update(); });
        }
        m_ripple->stop();
        m_ripple->start();
    }
}

void ClassicButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    if (m_content) {
        m_content->setGeometry(rect());
    }
}
