#pragma once

#include <QString>

// One displayed row of a ticket: an article line with its options and notes
// folded into the details.
struct LinhaUI {
    QString referencia{};
    QString descricao{};
    QString quantidade{};  // whole numbers without decimals, otherwise three decimals
    QString total{};       // two decimals with a comma
    QString detalhes{};    // detail entries joined by line feeds, "" when none

    friend bool operator==(const LinhaUI&, const LinhaUI&) = default;
};
