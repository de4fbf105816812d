#pragma once

#include "i18n/pos_text.h"

#include <QLabel>

#include <optional>

// The red line under a field that a save refused; hidden while there is none.
class FieldErrorLabel : public QLabel {
    Q_OBJECT

  public:
    explicit FieldErrorLabel(QWidget* parent);

    // key is a settings text, or nothing to hide the line.
    void showError(const PosText& text, const std::optional<QString>& key);
};
