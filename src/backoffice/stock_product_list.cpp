#include "backoffice/stock_product_list.h"

#include "backoffice/pos_stock_screen_state.h"

using namespace Qt::StringLiterals;

StockProductList::StockProductList(QObject* parent)
    : RecordList<ProdutoPos>(
          [](const ProdutoPos& product) {
              return RecordRow{.title = PosStockScreenState::productDescription(product),
                               .detail = detail(product)};
          },
          parent) {}

QString StockProductList::detail(const ProdutoPos& product) {
    return product.referencia + (product.hasStockEnabled() ? u" · Stock"_s : u" · sem Stock=1"_s);
}

QVariant StockProductList::extra(int row, int role) const {
    if (role == StockedRole) {
        return record(row).hasStockEnabled();
    }
    return {};
}
