/*
 * Paints a label's text itself instead of leaving it to QLabel, to control the line pitch and the
 * fitting. Each paint settles the font first, then breaks the text into lines, and only then
 * places them, since the block's height depends on the line count. Nothing is kept between paints,
 * so a change of scale, size or text needs only a repaint.
 */
#include "ui/classic_label.h"

#include "ui/classic_theme.h"
#include "ui/design_surface.h"
#include "ui/text_run.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

ClassicLabel::ClassicLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void ClassicLabel::setShrinkToFit(bool shrink) {
    if (shrink != m_shrinkToFit) {
        m_shrinkToFit = shrink;
        update();
    }
}

void ClassicLabel::setDesignFont(const QFont& font) {
    m_designFont = font;
    update();
}

void ClassicLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QFont font = this->font();
    if (m_designFont) {
        font = *m_designFont;
        font.setPixelSize(std::max(
            1, int(std::lround(m_designFont->pixelSize() * DesignSurface::scaleFor(this)))));
    }
    // A font set in points reports a pixel size of -1, so its real size is asked of QFontInfo.
    qreal pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    const QRectF box = contentsRect();
    if (m_shrinkToFit && !wordWrap()) {
        const qreal natural = QFontMetricsF(font).horizontalAdvance(text());
        if (natural > box.width() && natural > 0) {
            // Shrinks in proportion and rounds down: 16 pixels for a text 130 wide in a box of 100
            // gives 12.3, so 12. The size stops at 1 pixel, and the line height below follows the
            // reduced size.
            pixels = std::max(1.0, pixels * box.width() / natural);
            font.setPixelSize(std::max(1, int(pixels)));
            pixels = font.pixelSize();
        }
    }
    const qreal lineHeight = pixels * ClassicTheme::kLineHeight;

    // QTextLayout does not break at a newline character, only at a line separator.
    QTextLayout layout(QString(text()).replace(u'\n', QChar::LineSeparator), font);
    // Each line starts at its left end and is placed by hand; its characters
    // read in the text's own direction.
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(TextRun::directionOf(text()));
    option.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                  : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    // These lines are handles into layout, which must outlive them.
    std::vector<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Without wrapping the width only has to exceed any real line; the placing below uses each
        // line's natural width.
        line.setLineWidth(wordWrap() ? box.width() : 1e6);
        lines.push_back(line);
    }
    layout.endLayout();

    // Turns left and right into the sides meant for the label's layout direction, so a mirrored
    // label swaps them.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    const qreal height = lineHeight * qreal(lines.size());
    qreal top = box.top();
    // A block taller than the box gets a negative offset and overflows equally above and below.
    if (align & Qt::AlignVCenter) {
        top += (box.height() - height) / 2;
    } else if (align & Qt::AlignBottom) {
        top += box.height() - height;
    }
    painter.setPen(m_designFont ? ClassicTheme::text() : palette().color(foregroundRole()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QTextLine& line = lines[i];
        qreal x = box.left();
        if (align & Qt::AlignHCenter) {
            x += (box.width() - line.naturalTextWidth()) / 2;
        } else if (align & Qt::AlignRight) {
            x += box.width() - line.naturalTextWidth();
        }
        // Each line's glyphs sit in the middle of its line height.
        const qreal y = top + lineHeight * qreal(i) + (lineHeight - line.height()) / 2;
        line.draw(&painter, QPointF(x, y));
    }
}
