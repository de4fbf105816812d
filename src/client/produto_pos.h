#pragma once

#include <QString>

#include <optional>

// One article of a product search, as text in the server's own writing. The
// field names follow the server's elements.
struct ProdutoPos {
    QString referencia{};
    QString descricao{};
    // Preco_Venda: the sale price.
    QString precoVenda{};
    QString unidade{};
    // Stock: whether the article keeps stock ("1", "sim", "s"...).
    QString stock{};
    // Servico: whether the article is a service.
    QString servico{};
    // Existencias: the stock quantity.
    QString existencias{};

    bool isService() const;
    bool hasStockEnabled() const;
    // The stock quantity of a stocked article that is not a service; none when
    // the text is not a plain number (a comma is the decimal point, no grouping).
    std::optional<double> stockQuantity() const;

    friend bool operator==(const ProdutoPos&, const ProdutoPos&) = default;
};
