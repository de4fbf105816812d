#include "ui/design_surface.h"

#include "ui/classic_theme.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

// The application's style sheet would win over QWidget::setFont, so the
// scaled font travels in the child's own sheet, ahead of its design sheet.
QString fontRule(const QFont& font, int pixels) {
    return QStringLiteral(
               "* { font-family: \"%1\"; font-size: %2px; font-weight: %3; "
               "font-style: %4; color: %5; }\n")
        .arg(font.family())
        .arg(pixels)
        .arg(font.weight())
        .arg(font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"))
        .arg(ClassicTheme::text().name());
}

// Keeps the style's polish off a self-drawn child: the application's sheet
// would give it a font and colours it never draws with, and polishing every
// piece of a canvas with the sheet costs more than building them.
class NoPolish final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Polish; }
};

int designPixels(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF());
}

}  // namespace

DesignSurface::DesignSurface(QSize designSize, Fit fit, QWidget* parent)
    : QWidget(parent), m_designSize(designSize), m_fit(fit) {}

void DesignSurface::setFit(Fit fit) {
    if (m_fit != fit) {
        m_fit = fit;
        relayout();
        update();
    }
}

void DesignSurface::place(QWidget* child, const QRectF& rect, const QFont& font,
                          const QString& styleSheet) {
    placeAs({child, rect, font, styleSheet});
}

void DesignSurface::place(QWidget* child, const QRectF& rect) {
    if (const Placement* placed = placementOf(child)) {
        placeAs({child, rect, placed->font, placed->styleSheet, 0, placed->selfDrawn});
    } else {
        place(child, rect, defaultFont());
    }
}

void DesignSurface::placeSelfDrawn(QWidget* child, const QRectF& rect) {
    placeAs({child, rect, {}, {}, 0, true});
}

void DesignSurface::placeAs(Placement placement) {
    QWidget* child = placement.widget;
    if (child->parentWidget() != this) {
        child->setParent(this);
        // A child not hidden on purpose shows with a surface not yet shown:
        // showing it now would style it for the surface's place of the moment,
        // and again once the surface reaches the window it is built for.
        if (child->isHidden()) {
            child->show();
        }
    }
    if (placement.selfDrawn) {
        if (!m_polishFilter) {
            m_polishFilter = new NoPolish(this);
        }
        child->installEventFilter(m_polishFilter);
    } else if (m_polishFilter) {
        child->removeEventFilter(m_polishFilter);
    }
    if (Placement* placed = placementOf(child)) {
        if (placement.selfDrawn && placed->appliedPixels != 0) {
            child->setStyleSheet(QString());
        } else if (placement.selfDrawn == placed->selfDrawn && placement.font == placed->font &&
                   placement.styleSheet == placed->styleSheet) {
            // Only moved: the sheet it has is still the one it would get.
            placement.appliedPixels = placed->appliedPixels;
        }
        *placed = std::move(placement);
        apply(*placed);
    } else {
        m_placements.push_back(std::move(placement));
        apply(m_placements.back());
    }
}

void DesignSurface::setDesignStyle(QWidget* child, const QFont& font, const QString& styleSheet) {
    if (Placement* placement = placementOf(child)) {
        placement->font = font;
        placement->styleSheet = styleSheet;
        placement->appliedPixels = 0;
        apply(*placement);
    }
}

QRectF DesignSurface::designRect(const QWidget* child) const {
    for (const Placement& placement : m_placements) {
        if (placement.widget == child) {
            return placement.rect;
        }
    }
    return {};
}

QRectF DesignSurface::area() const {
    if (m_fit == Fit::Stretch) {
        return QRectF(rect());
    }
    const qreal s = scale();
    const QSizeF size = QSizeF(m_designSize) * s;
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

qreal DesignSurface::scaleX() const {
    if (m_fit == Fit::Uniform) {
        return scale();
    }
    return qreal(width()) / m_designSize.width();
}

qreal DesignSurface::scaleY() const {
    if (m_fit == Fit::Uniform) {
        return scale();
    }
    return qreal(height()) / m_designSize.height();
}

qreal DesignSurface::scale() const {
    return std::min(qreal(width()) / m_designSize.width(), qreal(height()) / m_designSize.height());
}

QRect DesignSurface::toWidget(const QRectF& design) const {
    // Both edges are rounded, so neighbours keep their gaps at every scale.
    const QRectF a = area();
    const qreal sx = scaleX();
    const qreal sy = scaleY();
    const int left = int(std::lround(a.left() + design.left() * sx));
    const int top = int(std::lround(a.top() + design.top() * sy));
    const int right = int(std::lround(a.left() + design.right() * sx));
    const int bottom = int(std::lround(a.top() + design.bottom() * sy));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

qreal DesignSurface::scaleFor(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* surface = qobject_cast<const DesignSurface*>(w)) {
            return surface->width() > 0 ? surface->scale() : 1.0;
        }
    }
    return 1.0;
}

QFont DesignSurface::defaultFont() const {
    return ClassicTheme::font(ClassicTheme::kTextSize);
}

void DesignSurface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

DesignSurface::Placement* DesignSurface::placementOf(const QWidget* child) {
    for (Placement& placement : m_placements) {
        if (placement.widget == child) {
            return &placement;
        }
    }
    return nullptr;
}

void DesignSurface::apply(Placement& placement) {
    QWidget* child = placement.widget;
    if (!child || child->parentWidget() != this) {
        return;
    }
    child->setGeometry(toWidget(placement.rect));
    if (placement.selfDrawn) {
        return;
    }
    const qreal s = width() > 0 ? scale() : 1.0;
    const int pixels = std::max(1, int(std::lround(designPixels(placement.font) * s)));
    if (pixels != placement.appliedPixels) {
        placement.appliedPixels = pixels;
        child->setStyleSheet(fontRule(placement.font, pixels) + placement.styleSheet);
    }
}

void DesignSurface::relayout() {
    std::erase_if(m_placements, [this](const Placement& placement) {
        return !placement.widget || placement.widget->parentWidget() != this;
    });
    for (Placement& placement : m_placements) {
        apply(placement);
    }
}
