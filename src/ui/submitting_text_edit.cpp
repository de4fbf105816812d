#include "ui/submitting_text_edit.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

SubmittingTextEdit::SubmittingTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &SubmittingTextEdit::fitHeight);
    m_height = fittedHeight();
}

void SubmittingTextEdit::setLineRange(int fewest, int most) {
    m_fewest = std::max(1, fewest);
    m_most = std::max(m_fewest, most);
    fitHeight();
}

int SubmittingTextEdit::textLines() const {
    int lines = 0;
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // Lays the block out at the current width before its lines are counted.
        layout->blockBoundingRect(block);
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    }
    return std::max(1, lines);
}

int SubmittingTextEdit::fittedHeight() const {
    const int lines = std::clamp(textLines(), m_fewest, m_most);
    const QMargins margins = contentsMargins();
    // The edit shows its scroll bar unless the lines and both document margins
    // leave one pixel to spare.
    return lines * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin()) + 1 +
           margins.top() + margins.bottom() + 2 * frameWidth();
}

void SubmittingTextEdit::fitHeight() {
    const int height = fittedHeight();
    // Text shorter than a touch-high box sits in its middle, as in a one-line field.
    const int spare = std::max(0, minimumHeight() - height);
    setViewportMargins(0, spare / 2, 0, 0);
    if (height != m_height) {
        m_height = height;
        updateGeometry();
    }
}

QSize SubmittingTextEdit::sizeHint() const {
    return {QPlainTextEdit::sizeHint().width(), m_height};
}

QSize SubmittingTextEdit::minimumSizeHint() const {
    return {QPlainTextEdit::minimumSizeHint().width(), m_height};
}

void SubmittingTextEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // Another width wraps the text into another number of lines.
    fitHeight();
}

void SubmittingTextEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        // A new paragraph, as Enter makes in a plain field (not the line separator).
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    event->accept();
    emit submitted();
}
