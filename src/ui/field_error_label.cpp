/*
 * Keeps the label hidden from construction until showError() gets a key, and hides it again, its
 * old text left in place, when given none.
 */
#include "ui/field_error_label.h"

#include "ui/pos_theme.h"

FieldErrorLabel::FieldErrorLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setStyleSheet(PosTheme::styleSheet(QStringLiteral("color: @error; font-size: @captionSize;")));
    setWordWrap(true);
    hide();
}

void FieldErrorLabel::showError(const PosText& text, const std::optional<QString>& key) {
    setVisible(key.has_value());
    if (key) {
        setText(text.config(*key));
    }
}
