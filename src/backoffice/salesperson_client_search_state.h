#pragma once

#include "client/salesperson_entity.h"
#include "ui/screen_state.h"
#include "ui/typed_search.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class PosVendedorScreenState;

// The client search of the salesperson screen and the choice of a customer
// in it: the search runs as the salesperson types, only the newest search's
// reply is shown, and a customer chosen is read whole and opened on the card.
class SalespersonClientSearchState : public ScreenState {
    Q_OBJECT

  public:
    explicit SalespersonClientSearchState(PosVendedorScreenState& screen);

    const QString& text() const { return m_text; }
    void edit(const QString& text);
    // The search now; nothing when the same term is being searched already.
    QCoro::Task<> submit(QString text);
    QCoro::Task<> searchClients(QString text);
    bool searching() const { return m_searching; }
    const QList<SalespersonEntity>& clients() const { return m_clients; }
    // Reads the full record of a row and opens it on the card, with its
    // states and delivery addresses; a later choice wins over it.
    QCoro::Task<> selectClient(SalespersonEntity row);

    // A search afresh: no term and no results, and nothing of a search
    // typed or running before comes to show.
    void clear();
    // A customer has been opened on the card: the results go.
    void customerOpened();

  private:
    PosVendedorScreenState& m_screen;
    QString m_text;
    TypedSearch m_typing;
    std::optional<QString> m_runningQuery;
    bool m_searching = false;
    QList<SalespersonEntity> m_clients;
};
