/*
 * Paints a rounded gradient panel with the brand's mark and word, scaled by the factor
 * DesignSurface gives for the widget. The first header built also installs an accessibility
 * factory that answers for this class with an interface that has no text and no children.
 * paintEvent() depends on m_brand, so setBrand() asks for a repaint when the brand changes.
 */
#include "sales/classic_brand_header.h"

#include "ui/classic_theme.h"
#include "ui/design_surface.h"
#include "ui/text_run.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace {

constexpr qreal kBadge = 42;
constexpr qreal kLogo = 48;
constexpr qreal kGap = 10;
constexpr qreal kInset = 8;
constexpr qreal kCorner = 6;

// Seen by assistive technology as nothing: no role, no name, no children.
class HiddenAccessible : public QAccessibleWidget {
  public:
    explicit HiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
    QString text(QAccessible::Text) const override { return {}; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

// Returning null for other classes leaves them to Qt's remaining factories. The class is matched
// by its name as text, so renaming ClassicBrandHeader would bring it back into the accessibility
// tree without a compile error.
QAccessibleInterface* hiddenHeader(const QString& className, QObject* object) {
    if (className == QLatin1String("ClassicBrandHeader") && object && object->isWidgetType()) {
        return new HiddenAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

// Loaded on first use and then kept. It must not become a namespace-level constant, because a
// QPixmap needs the GUI application to exist first.
const QPixmap& vuzuzorLogo() {
    static const QPixmap logo(QStringLiteral(":/assets/classic/vuzuzor-logo.png"));
    return logo;
}

}  // namespace

ClassicBrandHeader::ClassicBrandHeader(ClassicBrand brand, QWidget* parent)
    : QWidget(parent), m_brand(brand) {
    // The initialiser of a function-local static runs once, so the factory is installed a single
    // time however many headers are created.
    static const bool installed = [] {
        QAccessible::installFactory(hiddenHeader);
        return true;
    }();
    Q_UNUSED(installed);
    // Clicks on the header reach whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ClassicBrandHeader::setBrand(ClassicBrand brand) {
    if (brand != m_brand) {
        m_brand = brand;
        update();
    }
}

void ClassicBrandHeader::paintEvent(QPaintEvent*) {
    if (m_brand == ClassicBrand::zarozi) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal s = DesignSurface::scaleFor(this);
    QLinearGradient back(0, 0, 0, height());
    back.setColorAt(0, ClassicTheme::brandGradientTop());
    back.setColorAt(1, ClassicTheme::brandGradientBottom());
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(rect()), kCorner * s, kCorner * s);

    // At scale 1 and height 60, the 42 badge starts at y = (60 - 42) / 2 = 9, and the word at x =
    // 8 + 42 + 10 = 60. The larger logo moves the word to 66.
    const qreal mark = (m_brand == ClassicBrand::zivizidi ? kBadge : kLogo) * s;
    const QRectF markBox(kInset * s, (height() - mark) / 2, mark, mark);
    QColor wordColour;
    QString word;
    qreal wordSize = 0;
    if (m_brand == ClassicBrand::zivizidi) {
        wordColour = ClassicTheme::zivizidiBadge();
        word = QStringLiteral("Zivizidi");
        wordSize = 27;
        p.setPen(Qt::NoPen);
        p.setBrush(wordColour);
        p.drawEllipse(markBox);
        p.setPen(ClassicTheme::badgeLetter());
        p.setFont(ClassicTheme::font(31 * s, true));
        TextRun::draw(p, markBox, Qt::AlignCenter, word.left(1));
    } else {
        wordColour = ClassicTheme::vuzuzorWord();
        word = QStringLiteral("Vuzuzor");
        wordSize = 30;
        const QPixmap& logo = vuzuzorLogo();
        // The logo keeps its proportions and is centred in the square: an image of 200 x 100 in a
        // box of 48 becomes 48 x 24, starting 12 below the box's top.
        const QSizeF fitted = QSizeF(logo.size()).scaled(markBox.size(), Qt::KeepAspectRatio);
        p.drawPixmap(
            QRectF(markBox.center() - QPointF(fitted.width(), fitted.height()) / 2, fitted), logo,
            QRectF(logo.rect()));
    }
    p.setPen(wordColour);
    p.setFont(ClassicTheme::font(wordSize * s, true));
    const qreal left = markBox.right() + kGap * s;
    TextRun::draw(p, QRectF(left, 0, width() - left, height()), Qt::AlignLeft | Qt::AlignVCenter,
                  word);
}
