#pragma once

#include <QList>
#include <QString>

#include <optional>

// One family of the sales layout (a Codigo_Familia element of POS.XML) with
// its products, as the attributes stand; a missing attribute reads as "".
struct ClassicLayoutFamily {
    struct Product {
        QString code{};         // Codigo_Produto
        QString description{};  // Descricao_Produto

        friend bool operator==(const Product&, const Product&) = default;
    };

    // Codigo; none when the family has no such attribute, so that its place
    // in the layout can stand in for it.
    std::optional<QString> code = std::nullopt;
    QString description{};  // Descricao
    QList<Product> products{};

    friend bool operator==(const ClassicLayoutFamily&, const ClassicLayoutFamily&) = default;
};
