#include "backoffice/report_sheet_font.h"

#include "ui/text_run.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

namespace {

// Room left for kerning, which may make a text a little wider than the sum of
// its characters.
constexpr qreal kKerningRoom = 2;
constexpr qreal kKerningShare = 0.03;

QTextOption wrapping(Qt::Alignment alignment, Qt::LayoutDirection direction) {
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    return option;
}

// Breaks the text into lines of the width, one line height apart; the number of lines.
int layOut(QTextLayout& layout, int width, int height) {
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, lines * height));
        ++lines;
    }
    layout.endLayout();
    return std::max(1, lines);
}

}  // namespace

ReportSheetFont::ReportSheetFont(QFont font)
    : m_font(std::move(font)),
      m_metrics(m_font),
      m_lineHeight(int(std::ceil(m_metrics.ascent() + m_metrics.descent()))) {
    m_advances.fill(-1);
}

bool ReportSheetFont::surelyFits(const QString& text, int width) const {
    const qreal room = width - kKerningRoom - width * kKerningShare;
    qreal sum = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // Other scripts are left to the shaper.
        if (unit < kFirstTabled || unit >= kEndTabled) {
            return false;
        }
        qreal& advance = m_advances[unit - kFirstTabled];
        if (advance < 0) {
            advance = m_metrics.horizontalAdvance(c);
        }
        sum += advance;
        if (sum > room) {
            return false;
        }
    }
    return true;
}

int ReportSheetFont::heightAt(const QString& text, int width) const {
    if (surelyFits(text, width)) {
        return m_lineHeight;
    }
    QTextLayout layout(text, m_font);
    layout.setTextOption(wrapping(Qt::AlignLeft, Qt::LeftToRight));
    return layOut(layout, width, m_lineHeight) * m_lineHeight;
}

void ReportSheetFont::draw(QPainter& painter, const QRect& rect, const QString& text,
                           Qt::Alignment alignment, Qt::LayoutDirection direction) const {
    if (text.isEmpty()) {
        return;
    }
    painter.setFont(m_font);
    // The sheet's direction places the text; the text reads in its own.
    const Qt::Alignment side = QStyle::visualAlignment(direction, alignment);
    // Decided as the height was, so that a text measured as one line is drawn as one.
    if (surelyFits(text, rect.width())) {
        TextRun::draw(painter, rect, int(side | Qt::AlignTop | Qt::TextSingleLine), text);
        return;
    }
    QTextLayout layout(text, m_font);
    layout.setTextOption(wrapping(side, TextRun::directionOf(text)));
    layOut(layout, rect.width(), m_lineHeight);
    layout.draw(&painter, rect.topLeft());
}
