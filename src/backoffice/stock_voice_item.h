#pragma once

#include <QString>

// One stock line read from the voice box ("45 do L50 caixa"): an id for its
// removal, the quantity with a decimal point, the reference and the rest.
struct StockVoiceItem {
    QString id{};
    QString quantity{};
    QString reference{};
    QString description{};

    // "L50 · caixa", or the reference alone without a description.
    QString label() const {
        const QString rest = description.trimmed();
        return rest.isEmpty() ? reference : reference + QStringLiteral(" · ") + rest;
    }

    friend bool operator==(const StockVoiceItem&, const StockVoiceItem&) = default;
};
