/*
 * Wraps in red and stays hidden until a key arrives; without one it hides again, keeping its last
 * text.
 */
#include "shell/field_error_label.h"

FieldErrorLabel::FieldErrorLabel(QWidget* parent) : QLabel(parent) {
    setStyleSheet(QStringLiteral("color: #c62828; font-size: 13px;"));
    setWordWrap(true);
    hide();
}

void FieldErrorLabel::showError(const PosText& text, const std::optional<QString>& key) {
    setVisible(key.has_value());
    if (key) {
        setText(text.config(*key));
    }
}
