/*
 * Shows a note or an error for a field and marks both the line and the field through a dynamic
 * "error" property that their style sheets select on. Notes, errors and clearing all pass through
 * say(), while the size hints measure the messages announced by setMessages() along with the
 * current text, so the room is reserved before a message appears.
 */
#include "ui/field_message_line.h"

#include "ui/pos_theme.h"

#include <QStyle>

namespace {

// Qt does not apply property selectors again when a property changes, so the style has to be taken
// off and put back.
void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

}  // namespace

FieldMessageLine::FieldMessageLine(QWidget* field, QWidget* parent)
    : QLabel(parent), m_field(field) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setStyleSheet(PosTheme::styleSheet(
        QStringLiteral("FieldMessageLine { color: @mutedText; font-size: @captionSize; }"
                       "FieldMessageLine[error=\"true\"] { color: @error; }")));
    // The outline changes colour, not width: the field keeps its size.
    field->setStyleSheet(
        field->styleSheet() +
        PosTheme::styleSheet(QStringLiteral("*[error=\"true\"] { border: 1px solid @error; }")));
}

void FieldMessageLine::setMessages(QStringList messages) {
    m_messages = std::move(messages);
    updateGeometry();
}

void FieldMessageLine::showNote(const QString& text) {
    say(text, false);
}

void FieldMessageLine::showError(const QString& text) {
    say(text, true);
}

void FieldMessageLine::clearMessage() {
    say(QString(), false);
}

void FieldMessageLine::say(const QString& text, bool error) {
    setText(text);
    if (showsError() != error) {
        setProperty("error", error);
        repolish(this);
    }
    // A property never set reads as false, so a first note restyles nothing on the field.
    if (m_field && m_field->property("error").toBool() != error) {
        m_field->setProperty("error", error);
        repolish(m_field);
    }
}

int FieldMessageLine::heightForWidth(int width) const {
    // The font size comes from the style sheet, which takes effect on polishing; measuring earlier
    // could use another font.
    ensurePolished();
    const QMargins margins = contentsMargins();
    const QRect room(0, 0, qMax(1, width - margins.left() - margins.right()), QWIDGETSIZE_MAX);
    const QFontMetrics metrics(font());
    // Starting from one line's height keeps the room when all the messages are empty.
    int tallest = metrics.height();
    for (const QString& message : m_messages + QStringList{text()}) {
        tallest = qMax(tallest, metrics.boundingRect(room, Qt::TextWordWrap, message).height());
    }
    return tallest + margins.top() + margins.bottom();
}

QSize FieldMessageLine::sizeHint() const {
    ensurePolished();
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& message : m_messages + QStringList{text()}) {
        widest = qMax(widest, metrics.horizontalAdvance(message));
    }
    const QMargins margins = contentsMargins();
    const int width = widest + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize FieldMessageLine::minimumSizeHint() const {
    ensurePolished();
    const QMargins margins = contentsMargins();
    // The zero width lets a layout make the line narrower than its text, which then wraps.
    return {0, QFontMetrics(font()).height() + margins.top() + margins.bottom()};
}
