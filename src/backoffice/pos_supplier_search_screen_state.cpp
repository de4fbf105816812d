/*
 * Runs one supplier search at a time and turns its outcome into results or a failure flag,
 * announcing the state as it starts and again as it ends.
 */
#include "backoffice/pos_supplier_search_screen_state.h"

#include "client/pos_reads.h"
#include "foundation/pos_exception.h"

#include <utility>

using namespace Qt::StringLiterals;

PosSupplierSearchScreenState::PosSupplierSearchScreenState(
    GlobalData session, std::shared_ptr<const SoapTransport> transport, QObject* parent)
    : ScreenState(parent), m_session(std::move(session)), m_transport(std::move(transport)) {}

QCoro::Task<> PosSupplierSearchScreenState::search() {
    const QString text = m_query.trimmed();
    // A query of blanks trims to nothing and returns here, leaving the earlier results in place.
    if (m_searching || text.isEmpty()) {
        co_return;
    }
    const AliveGuard alive = aliveGuard();
    m_searching = true;
    m_failed = false;
    m_results.clear();
    update();
    QList<PosEntitySearchResult> results;
    bool failed = false;
    try {
        QCoro::Task<std::optional<QList<PosEntitySearchResult>>> reading =
            PosReads(m_transport).suppliers(m_session, text);
        std::optional<QList<PosEntitySearchResult>> read = co_await reading;
        // A missing reply is thrown into the catch below, to count as a failure; an empty list is
        // a valid answer.
        if (!read) {
            throw PlainException(u"Empty supplier response"_s);
        }
        results = std::move(*read);
    } catch (...) {
        failed = true;
    }
    // The state may have gone during the wait, so no member is touched before this test.
    if (!alive) {
        co_return;
    }
    m_results = failed ? QList<PosEntitySearchResult>() : results;
    m_failed = failed;
    m_searching = false;
    m_searched = true;
    update();
}
