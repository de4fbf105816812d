#pragma once

#include "client/produto_pos.h"
#include "ui/record_card_delegate.h"
#include "ui/record_list.h"

class QLocale;
class PosText;

// The products of the order's search as the kit's cards: each the product's
// name (two lines at most), its reference, price and unit, and its stock when
// it keeps one, and a round add button at its end. A tap on the card or on
// its button adds the product.
class ProductCards {
  public:
    ProductCards() = delete;

    // A tap on the add button.
    static constexpr int kAddPart = 1;

    enum Role {
        // The stock line; empty for a product that keeps none.
        StockRole = RecordListModel::FirstListRole,
    };

    // What a product's card reads, line by line.
    struct Lines {
        // The description with blanks for underscores, or the reference.
        QString title;
        // The reference under a description; empty without one.
        QString reference;
        QString price;
        QString stock;
    };
    static Lines lines(const ProdutoPos& produto, const PosText& text, const QLocale& locale);
    // The products as the rows of a list, in the screen's language and number conventions.
    static RecordList<ProdutoPos>* list(QObject* parent);
    static RecordCardDelegate::Look look();

    // The stock quantity grouped, with at most three decimals, in the number
    // conventions of locale (English ones when it has none).
    static QString stockNumber(double quantity, const QLocale& locale);
};
