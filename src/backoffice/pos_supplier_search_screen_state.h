/*
 * Holds the query, the results and the flags that a supplier search is drawn from. Only search()
 * changes the results and flags, and it works on the query last stored by editQuery.
 */
#pragma once

#include "client/pos_entity_search_result.h"
#include "client/soap_transport.h"
#include "settings/global_data.h"
#include "ui/screen_state.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

// The supplier picker's search: one at a time, on demand, listing each
// supplier number once in the place it first came.
class PosSupplierSearchScreenState : public ScreenState {
    Q_OBJECT

  public:
    PosSupplierSearchScreenState(GlobalData session, std::shared_ptr<const SoapTransport> transport,
                                 QObject* parent = nullptr);

    const QString& query() const { return m_query; }
    // Announces nothing, so typing alone causes no redraw and the last results stay listed until
    // the next search.
    void editQuery(const QString& text) { m_query = text; }
    const QList<PosEntitySearchResult>& results() const { return m_results; }
    bool searching() const { return m_searching; }
    bool failed() const { return m_failed; }
    bool searched() const { return m_searched; }

    QCoro::Task<> search();

  private:
    GlobalData m_session;
    std::shared_ptr<const SoapTransport> m_transport;
    QString m_query;
    QList<PosEntitySearchResult> m_results;
    bool m_searching = false;
    bool m_failed = false;
    // Set when a search ends, failed or not, and not reset after: it tells a list still empty
    // before any search from one that found nothing.
    bool m_searched = false;
};
