/*
 * Turns the products found into list rows and describes the card that shows them. The constructor
 * hands the base list a function that makes each row's title and detail, while extra() answers for
 * the stock role on top. cardLook() names those same roles, so the card delegate reads its texts
 * and its enabled state from this model.
 */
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

RecordCardDelegate::Look StockProductList::cardLook() {
    using Block = RecordCardDelegate::Block;
    using Colour = PosTheme::Colour;
    using Font = PosTheme::Font;
    RecordCardDelegate::Look look;
    look.spacing = 8;
    look.padding = QMargins(16, 10, 10, 10);
    look.gap = 6;
    look.lineHeight = RecordCardDelegate::Look::LineHeight::fontHeight;
    look.texts = {
        Block{.role = RecordListModel::TitleRole,
              .style = {.font = Font::body, .weight = QFont::Bold, .colour = Colour::onSurface},
              .maxLines = 2},
        Block{.role = RecordListModel::DetailRole,
              .style = {.font = Font::body, .weight = QFont::Normal, .colour = Colour::mutedText}},
    };
    look.ends = {RecordCardDelegate::End{
        .part = kSendPart, .icon = PosIcon::Kind::Upload, .busyIcon = PosIcon::Kind::Hourglass}};
    // Ties the card to extra(): the answer to this role is what enables a card.
    look.enabledRole = StockedRole;
    return look;
}

// Read from the product at each call, so nothing is kept beside the record. Any other role gets an
// invalid QVariant.
QVariant StockProductList::extra(int row, int role) const {
    if (role == StockedRole) {
        return record(row).hasStockEnabled();
    }
    return {};
}
