#pragma once

#include "backoffice/salesperson_line.h"
#include "client/produto_pos.h"
#include "ui/screen_state.h"
#include "ui/typed_search.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class PosVendedorScreenState;

// The order of the salesperson screen: the products found as the
// salesperson types (only the newest search's reply is shown), the values of
// the next line, the lines the server took and the close. Every reply is
// checked against the customer it was sent for: what comes back for a
// customer no longer current changes nothing of the current one.
class SalespersonOrderState : public ScreenState {
    Q_OBJECT

  public:
    explicit SalespersonOrderState(PosVendedorScreenState& screen);

    const QString& productSearchText() const { return m_searchText; }
    void editProductSearch(const QString& text);
    // The search now; a pause of the typing still under way runs its own.
    QCoro::Task<> submitProductSearch(QString text);
    QCoro::Task<> searchProducts(QString text);
    bool searchingProducts() const { return m_searching; }
    const QList<ProdutoPos>& products() const { return m_products; }

    const QString& quantityText() const { return m_quantityText; }
    const QString& priceText() const { return m_priceText; }
    const QString& discountText() const { return m_discountText; }
    const QString& unit() const { return m_unit; }
    void editQuantity(const QString& text) { edit(m_quantityText, text); }
    void editPrice(const QString& text) { edit(m_priceText, text); }
    void editDiscount(const QString& text) { edit(m_discountText, text); }
    void editUnit(const QString& text) { edit(m_unit, text); }

    // The tap on a product: nothing while a line or a close is being sent.
    QCoro::Task<> prepareAndSendProduct(ProdutoPos product);
    QCoro::Task<> sendProduct(ProdutoPos product);
    const QList<SalespersonLine>& lines() const { return m_lines; }
    bool canCloseRequest() const;
    QCoro::Task<> closeRequest();
    const std::optional<QString>& closeSummary() const { return m_closeSummary; }

    // Another customer: no search, products, lines or summary.
    void clear();
    // The order is entered from the card: the last close's summary goes.
    void entered();

  signals:
    // A line has been sent or refused, or the close has ended: the next
    // line starts at the product search.
    void nextLineReady();

  private:
    void edit(QString& value, const QString& text);

    PosVendedorScreenState& m_screen;
    QString m_searchText;
    TypedSearch m_typing;
    bool m_searching = false;
    QList<ProdutoPos> m_products;
    QString m_quantityText = QStringLiteral("1");
    QString m_priceText = QStringLiteral("0");
    QString m_discountText = QStringLiteral("0");
    QString m_unit = QStringLiteral("Un");
    QList<SalespersonLine> m_lines;
    // The identifier of the last line the server took: what tells this order
    // from the next, so that closing the next is never a lost close's repeat.
    QString m_orderMark;
    std::optional<QString> m_closeSummary;
};
