#include "ui/classic_button.h"

#include "ui/classic_theme.h"
#include "ui/design_surface.h"
#include "ui/text_run.h"

#include <QAccessible>
#include <QCache>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRippleMs = 320;
const QString kOneLineLabel = QStringLiteral("Fechar");

struct LaidOutLine {
    QTextLine line;
    qreal top;
};

// Everything a button's face — its rounded sprite frame under its label —
// is drawn from.
struct FaceKey {
    QString sprite;
    int frame = 0;
    QSize device;
    qreal devicePixelRatio = 1;
    QString label;
    qreal fontPixels = 0;

    bool operator==(const FaceKey&) const = default;
};

size_t qHash(const FaceKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.sprite, key.frame, key.device.width(), key.device.height(),
                      key.devicePixelRatio, key.label, key.fontPixels);
}

// The faces drawn so far, for the whole process: the same keys, pads and
// tiles come back on every screen, at every repaint and every page, and
// drawing a face costs far more than showing it. Bounded by their pixels.
QCache<FaceKey, QPixmap>& drawnFaces() {
    constexpr qsizetype kKeptKiB = 16 * 1024;
    static QCache<FaceKey, QPixmap> faces(kKeptKiB);
    return faces;
}

QPainterPath roundedBox(const QRectF& box, qreal scale) {
    QPainterPath rounded;
    const qreal radius = ClassicTheme::kButtonRadius * scale;
    rounded.addRoundedRect(box, radius, radius);
    return rounded;
}

void paintLabel(QPainter& painter, const QString& label, qreal fontPixels, const QRectF& box,
                qreal scale) {
    if (label.isEmpty()) {
        return;
    }
    const QFont font = ClassicTheme::font(fontPixels, true);
    const qreal lineHeight = font.pixelSize() * ClassicTheme::kButtonLineHeight;
    const qreal inset = 2 * scale;
    const qreal width = box.width() - 2 * inset;
    // Each line starts at its left end and is centred by hand; its
    // characters read in the label's own direction.
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(TextRun::directionOf(label));
    option.setWrapMode(label == kOneLineLabel ? QTextOption::NoWrap
                                              : QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(label, font);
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

QPixmap drawFace(const ClassicSprite& sprite, const FaceKey& key, const QRectF& box, qreal scale) {
    if (key.device.isEmpty()) {
        return {};
    }
    QPixmap face(key.device);
    face.setDevicePixelRatio(key.devicePixelRatio);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(roundedBox(box, scale));
    painter.drawPixmap(QPointF(0, 0), sprite.frame(key.frame, ClassicButton::kFrames,
                                                   box.size().toSize(), key.devicePixelRatio));
    paintLabel(painter, key.label, key.fontPixels, box, scale);
    return face;
}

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
    const qreal scale = DesignSurface::scaleFor(this);
    const QRectF box = rect();
    const qreal ratio = devicePixelRatioF();
    const FaceKey key{m_spriteName,
                      shownFrame(),
                      (QSizeF(size()) * ratio).toSize(),
                      ratio,
                      m_content ? QString() : text(),
                      m_fontSize * scale};
    const QPixmap* kept = drawnFaces().object(key);
    const QPixmap face = kept ? *kept : drawFace(m_sprite, key, box, scale);
    if (!kept && !face.isNull()) {
        // Shared with the cache, not copied; one larger than the whole cache is not kept.
        const qsizetype kib =
            std::max<qsizetype>(1, qsizetype(key.device.width()) * key.device.height() / 256);
        drawnFaces().insert(key, new QPixmap(face), kib);
    }
    painter.drawPixmap(QPointF(0, 0), face);
    if (m_ripple && m_ripple->state() == QAbstractAnimation::Running) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(roundedBox(box, scale));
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

void ClassicButton::changeEvent(QEvent* event) {
    // A button looks the same with an action or without one, so gaining or
    // losing it repaints nothing: a whole grid does as the screen turns busy
    // and back. Only accessibility hears of it, as from any widget, when it
    // listens: told always, it would make every button's interface as the
    // button is made. Pressed at that moment, the button is released as any
    // button is.
    if (event->type() == QEvent::EnabledChange && !(isDown() && !isEnabled())) {
        if (QAccessible::isActive()) {
            QAccessible::State state;
            state.disabled = true;
            QAccessibleStateChangeEvent changed(this, state);
            QAccessible::updateAccessibility(&changed);
        }
        return;
    }
    QAbstractButton::changeEvent(event);
}

void ClassicButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    if (m_content) {
        m_content->setGeometry(rect());
    }
}
