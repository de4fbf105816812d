/*
 * Breaks the full text into lines itself and gives QLabel the result, joined with newlines.
 * m_fullText stays the source: relayout() breaks it again on each resize, and heightForWidth()
 * counts lines from the same lines(), so the height asked for agrees with what is shown.
 */
#include "ui/wrap_anywhere_label.h"

#include <QTextLayout>

WrapAnywhereLabel::WrapAnywhereLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Ignored lets the layout make the label narrower than its text, which then grows in height
    // instead.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapAnywhereLabel::setFullText(const QString& text) {
    if (text == m_fullText) {
        return;
    }
    m_fullText = text;
    relayout();
    updateGeometry();
}

QStringList WrapAnywhereLabel::lines(int width) const {
    QStringList lines;
    QTextLayout layout(m_fullText, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        // Trimming drops the space left at a break.
        lines.append(m_fullText.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

int WrapAnywhereLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    // At least one line, so that an empty text still keeps a row's height.
    const int count = std::max<qsizetype>(1, lines(inner).size());
    return int(count) * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

QSize WrapAnywhereLabel::minimumSizeHint() const {
    return {0, fontMetrics().lineSpacing()};
}

QSize WrapAnywhereLabel::sizeHint() const {
    const int width = fontMetrics().horizontalAdvance(m_fullText);
    return {width, heightForWidth(width)};
}

void WrapAnywhereLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    relayout();
}

void WrapAnywhereLabel::relayout() {
    const int width = contentsRect().width();
    const QString shown = width > 0 ? lines(width).join(QLatin1Char('\n')) : m_fullText;
    // Setting an unchanged text would ask for another layout pass on each resize.
    if (shown != text()) {
        setText(shown);
    }
}
