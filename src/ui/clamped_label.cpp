/*
 * Breaks a plain text into lines at the label's width and hands QLabel the result joined with
 * newlines. The full text is kept apart, so each resize or new text cuts afresh from it, and the
 * size hints count the lines shown.
 */
#include "ui/clamped_label.h"

#include <QStringList>
#include <QTextLayout>

#include <algorithm>

ClampedLabel::ClampedLabel(int maxLines, QWidget* parent) : QLabel(parent), m_maxLines(maxLines) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ClampedLabel::setFullText(const QString& text) {
    m_fullText = text;
    relayout();
}

// As tall as the lines shown: a short text takes one line, not all it may.
QSize ClampedLabel::minimumSizeHint() const {
    // Two shown lines hold one newline, so 1 + 1 = 2. m_maxLines must be at least 1, as std::clamp
    // needs its bounds in order.
    const int lines = std::clamp(int(text().count(QLatin1Char('\n'))) + 1, 1, m_maxLines);
    return {0, fontMetrics().lineSpacing() * lines};
}

QSize ClampedLabel::sizeHint() const {
    return minimumSizeHint();
}

void ClampedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    relayout();
}

void ClampedLabel::relayout() {
    const int width = contentsRect().width();
    // Not laid out yet: the whole text until the label knows its width.
    if (width <= 0) {
        if (text() != m_fullText) {
            setText(m_fullText);
            updateGeometry();
        }
        return;
    }
    QStringList lines;
    QTextLayout layout(m_fullText, font());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() + 1 == m_maxLines) {
            // The last line takes all the text that remains, so the ellipsis appears only when
            // that is too wide.
            lines.append(fontMetrics().elidedText(m_fullText.mid(line.textStart()).trimmed(),
                                                  Qt::ElideRight, width));
            break;
        }
        lines.append(m_fullText.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    const QString shown = lines.join(QLatin1Char('\n'));
    // Unchanged text stops here, so a resize caused by the new height does not ask for yet another
    // layout.
    if (shown != text()) {
        setText(shown);
        updateGeometry();
    }
}
