#pragma once

#include "client/produto_pos.h"
#include "ui/record_list.h"

// The products a stock search found, as rows of the kit's list: the
// description over the reference with its stock word. Whether a product keeps
// stock is a role of its own: it colours the card and says whether it sends.
class StockProductList : public RecordList<ProdutoPos> {
  public:
    enum Role { StockedRole = FirstListRole };

    explicit StockProductList(QObject* parent = nullptr);

    // The line under the description: the reference and whether it keeps stock.
    static QString detail(const ProdutoPos& product);

  protected:
    QVariant extra(int row, int role) const override;
};
