#pragma once

#include "client/produto_pos.h"
#include "ui/record_card_delegate.h"
#include "ui/record_list.h"

// The products a stock search found, as rows of the kit's list: the
// description over the reference with its stock word. Whether a product keeps
// stock is a role of its own: it colours the card and says whether it sends.
class StockProductList : public RecordList<ProdutoPos> {
  public:
    enum Role { StockedRole = FirstListRole };
    // A tap on a card's send button; a tap elsewhere on the card sends the same.
    static constexpr int kSendPart = 1;

    explicit StockProductList(QObject* parent = nullptr);

    // Each product as the stock screen's card: the description in bold, two
    // lines at most, over the reference with its stock word, and at the
    // trailing end the send button, an upload arrow or, while a send runs,
    // an hourglass. A product that keeps stock has a white card and a green
    // button; one that does not, a grey card and a grey button. A card sends,
    // by a tap on it or on its button, only when its product keeps stock and
    // no send runs; any other card takes no press.
    static RecordCardDelegate::Look cardLook();

    // The line under the description: the reference and whether it keeps stock.
    static QString detail(const ProdutoPos& product);

  protected:
    QVariant extra(int row, int role) const override;
};
