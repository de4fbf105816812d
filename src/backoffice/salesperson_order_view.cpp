#include "backoffice/salesperson_order_view.h"

#include "backoffice/pos_vendedor_screen_state.h"
#include "backoffice/product_cards.h"
#include "ui/busy_strip.h"
#include "ui/focus_park.h"
#include "ui/notice_label.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"
#include "ui/record_list_view.h"
#include "ui/record_row_delegate.h"
#include "ui/scroll_into_view.h"
#include "ui/titled_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A line the server took: the product's name over its reference, and the
// quantity, unit and price in green at its end; light cards apart.
RecordRowDelegate::Look lineLook() {
    using Colour = PosTheme::Colour;
    RecordRowDelegate::Look look;
    look.fill = Colour::background;
    look.spacing = 6;
    look.padding = {14, 8, 14, 8};
    look.lineGap = 0;
    look.title = {PosTheme::Font::body, QFont::Bold, Colour::onSurface};
    look.detail = {PosTheme::Font::badge, QFont::Normal, Colour::mutedText};
    look.trailing = {PosTheme::Font::body, QFont::Bold, Colour::success};
    return look;
}

// The room kept between the lines' list and the bottom of the page's sight.
constexpr int kRoomBelowLines = 8;
// The narrowest a value of the next line is given beside the unit and the
// close on one row.
constexpr int kNarrowestValue = 96;

// A list of the order card, as tall as its rows: the page scrolls, not the list.
RecordListView* cardList(const QString& name, QWidget* parent) {
    auto* list = new RecordListView(parent);
    list->setObjectName(name);
    list->setProperty("ground", u"surface"_s);
    list->setFitsRows(true);
    return list;
}

}  // namespace

SalespersonOrderView::SalespersonOrderView(PosVendedorScreenState& state, Page& page,
                                           QWidget* parent)
    : SalespersonSectionView(state, page, parent) {
    SalespersonOrderState& order = state.order();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    addHeader(column, uiText(u"createOrder"_s));

    m_card = new TitledCard(u"vendor-order-client-name"_s, TitledCard::Heading::bold, this);
    m_noCustomer = new NoticeLabel(NoticeLabel::Tone::accent, m_card);
    m_noCustomer->setObjectName(u"vendorOrderNoCustomer"_s);
    m_noCustomer->setText(u"Escolha ou crie o cliente antes de lançar a encomenda."_s);
    m_card->body()->addWidget(m_noCustomer);

    m_content = new QWidget(m_card);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(10);
    // The values of the next line and the close stand over the product
    // search: the products found come and go below, and move none of them
    // under the finger. Where the card is wide enough the close shares their
    // row, which leaves the lines their room.
    auto* values = new QHBoxLayout;
    m_values = values;
    m_quantity = valueField(values, u"vendorQuantity"_s, uiText(u"quantityShort"_s),
                            &SalespersonOrderState::editQuantity);
    m_price =
        valueField(values, u"vendorPrice"_s, uiText(u"price"_s), &SalespersonOrderState::editPrice);
    m_discount = valueField(values, u"vendorDiscount"_s, uiText(u"discountShort"_s),
                            &SalespersonOrderState::editDiscount);
    m_unit = valueField(values, u"vendorUnit"_s, u"Un."_s, &SalespersonOrderState::editUnit);
    m_unit->parentWidget()->setFixedWidth(92);
    content->addLayout(values);

    auto* closing = new QHBoxLayout;
    m_closing = closing;
    m_close = new QPushButton(
        PosIcon::icon(PosIcon::Kind::Check, PosTheme::colour(PosTheme::Colour::onPrimary)),
        uiText(u"closeOrder"_s), m_content);
    m_close->setObjectName(u"vendorCloseOrder"_s);
    m_close->setProperty("role", "primary");
    connect(m_close, &QPushButton::clicked, this,
            [this, &order] { this->page().run([&order] { return order.closeRequest(); }); });
    closing->addWidget(m_close, 1, Qt::AlignBottom);
    content->addLayout(closing);

    m_search = new QLineEdit(m_content);
    m_search->setObjectName(u"vendorProductSearch"_s);
    m_search->setPlaceholderText(uiText(u"productSearchOrderHint"_s));
    m_search->addAction(
        PosIcon::icon(PosIcon::Kind::Search, PosTheme::colour(PosTheme::Colour::mutedText)),
        QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textEdited, this,
            [&order](const QString& text) { order.editProductSearch(text); });
    connect(m_search, &QLineEdit::returnPressed, this, [this, &order] {
        this->page().run([this, &order] { return order.submitProductSearch(m_search->text()); });
    });
    content->addWidget(m_search);
    m_progress = steadyStrip(m_content);
    content->addWidget(m_progress);

    m_products = cardList(u"vendorProducts"_s, m_content);
    m_products->setUniformItemSizes(false);
    m_products->setRecordDelegate(new RecordCardDelegate(ProductCards::look(), m_products));
    m_productModel = ProductCards::list(m_products);
    m_products->setModel(m_productModel);
    connect(m_products, &RecordListView::tapped, this, [this, &order](int row) {
        const ProdutoPos product = m_productModel->record(row);
        this->page().run([&order, product] { return order.prepareAndSendProduct(product); });
    });
    content->addWidget(m_products);

    m_linesHeading = new QLabel(uiText(u"enteredLines"_s), m_content);
    m_linesHeading->setStyleSheet(u"font-weight: 700; font-size: 16px;"_s);
    content->addWidget(m_linesHeading);
    m_lines = cardList(u"vendorOrderLines"_s, m_content);
    // Held to the room below the controls, the lines scroll in their list.
    // What the server took is read, not tapped: a tap leaves the focus where
    // the next product is typed, and the keyboard comes by Tab.
    m_lines->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_lines->setFocusPolicy(Qt::TabFocus);
    m_lines->setRecordDelegate(new RecordRowDelegate(lineLook(), m_lines));
    m_lineModel = new RecordList<SalespersonLine>(
        [](const SalespersonLine& line) {
            return RecordRow{.title = line.productName,
                             .detail = line.productCode,
                             .trailing = line.quantity + u' ' + line.unit + u" · "_s + line.price};
        },
        m_lines);
    m_lines->setModel(m_lineModel);
    content->addWidget(m_lines);
    m_closeSummary = new NoticeLabel(NoticeLabel::Tone::accent, m_content);
    m_closeSummary->setObjectName(u"vendorCloseSummary"_s);
    content->addWidget(m_closeSummary);
    m_card->body()->addWidget(m_content);
    m_content->installEventFilter(this);

    column->addWidget(m_card);
    connect(&order, &SalespersonOrderState::nextLineReady, this,
            &SalespersonOrderView::startNextLine);
}

QLineEdit* SalespersonOrderView::valueField(QBoxLayout* into, const QString& name,
                                            const QString& caption,
                                            void (SalespersonOrderState::*edit)(const QString&)) {
    auto* field = new QLineEdit;
    field->setObjectName(name);
    connect(field, &QLineEdit::textEdited, this,
            [this, edit](const QString& text) { (state().order().*edit)(text); });
    into->addWidget(captioned(nullptr, caption, field), 1);
    return field;
}

void SalespersonOrderView::redraw() {
    const PosVendedorScreenState& screen = state();
    const SalespersonOrderState& order = screen.order();
    const QString name = screen.card().fields().name.trimmed();
    m_card->setTitle(screen.hasCustomer() && !name.isEmpty() ? name : uiText(u"customer"_s));
    m_noCustomer->setVisible(!screen.hasCustomer());
    m_content->setVisible(screen.hasCustomer());
    if (!screen.hasCustomer()) {
        return;
    }
    setTextKept(m_search, order.productSearchText());
    m_progress->setVisible(order.searchingProducts());
    setTextKept(m_quantity, order.quantityText());
    setTextKept(m_price, order.priceText());
    setTextKept(m_discount, order.discountText());
    setTextKept(m_unit, order.unit());
    FocusPark::setEnabled(m_close, order.canCloseRequest(), this);

    m_productModel->setRecords(order.products());
    m_products->setVisible(!order.products().isEmpty());
    const qsizetype listed = m_lineModel->records().size();
    const bool linesChanged = m_lineModel->setRecords(order.lines());
    const bool hasLines = !order.lines().isEmpty();
    m_linesHeading->setVisible(hasLines);
    m_lines->setVisible(hasLines);
    if (hasLines && isVisible()) {
        fitLines(ScrollIntoView::settle(m_lines));
    }
    if (linesChanged && order.lines().size() > listed && isVisible()) {
        m_lines->reveal(int(order.lines().size()) - 1);
    }
    const std::optional<QString>& summary = order.closeSummary();
    m_closeSummary->setVisible(summary.has_value());
    m_closeSummary->setText(summary.value_or(QString()));
}

// As tall as the room from the list's top to the bottom of the page's sight
// with the page at its top, at least a line: the list, not the page, scrolls
// to a line added. Fitted again as the page's sight changes size.
void SalespersonOrderView::fitLines(QScrollArea* page) {
    if (!page) {
        return;
    }
    if (m_page != page) {
        m_page = page;
        page->viewport()->installEventFilter(this);
    }
    const int top = m_lines->mapTo(page->widget(), QPoint()).y();
    const int room = page->viewport()->height() - top - kRoomBelowLines;
    m_lines->setMaximumHeight(std::max(m_lines->sizeHintForRow(0), room));
}

// The close joins the values' row where the card gives each value room
// beside it, and stands on a row of its own where it does not.
void SalespersonOrderView::arrangeValues() {
    const int spacing = std::max(0, m_values->spacing());
    const int oneRow = 3 * kNarrowestValue + m_unit->parentWidget()->width() +
                       m_close->sizeHint().width() + 4 * spacing +
                       m_values->contentsMargins().left() + m_values->contentsMargins().right();
    QBoxLayout* row = m_content->width() >= oneRow ? m_values : m_closing;
    if (row->indexOf(m_close) >= 0) {
        return;
    }
    (row == m_values ? m_closing : m_values)->removeWidget(m_close);
    row->addWidget(m_close, 1, Qt::AlignBottom);
}

bool SalespersonOrderView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_content && event->type() == QEvent::Resize) {
        arrangeValues();
    }
    if (m_page && watched == m_page->viewport() && event->type() == QEvent::Resize &&
        m_lines->isVisible()) {
        fitLines(m_page);
    }
    return SalespersonSectionView::eventFilter(watched, event);
}

void SalespersonOrderView::opened() {
    page().focusFirstInput(m_search);
}

void SalespersonOrderView::startNextLine() {
    if (state().section() != SalespersonSection::encomenda || !m_search->isVisible()) {
        return;
    }
    // What the search holds (the reference of the line just sent) goes as
    // the next product is typed.
    m_search->setFocus(Qt::OtherFocusReason);
    m_search->selectAll();
}
