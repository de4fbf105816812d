#include "backoffice/pos_supplier_search_screen_state.h"

#include "client/entity_search_rows.h"
#include "client/pos_request.h"
#include "client/pos_service.h"
#include "foundation/pos_exception.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

bool holdsFault(const XmlDocument& document) {
    if (document.root().localNameView() == "Fault") {
        return true;
    }
    bool found = false;
    document.forEachElement([&found](XmlElement element) {
        found = found || element.localNameView() == "Fault";
        return found ? WalkStep::SkipChildren : WalkStep::Descend;
    });
    return found;
}

// A supplier number is a whole number of at least 1, kept as the server wrote it.
bool isSupplierCode(const QString& code) {
    bool ok = false;
    const qlonglong value = code.toLongLong(&ok);
    return ok && value >= 1;
}

}  // namespace

PosSupplierSearchScreenState::PosSupplierSearchScreenState(
    GlobalData session, std::shared_ptr<const SoapTransport> transport, QObject* parent)
    : ScreenState(parent), m_session(std::move(session)), m_transport(std::move(transport)) {}

QString PosSupplierSearchScreenState::field(XmlElement row, std::string_view name) {
    QString joined;
    row.forEachChild([&](XmlElement child) {
        if (child.localNameView() == name) {
            joined += child.innerText().trimmed();
        }
    });
    return joined;
}

QList<PosEntitySearchResult> PosSupplierSearchScreenState::readResults(const QString& reply) const {
    if (holdsFault(XmlDocument::parse(reply))) {
        throw PlainException(u"Supplier SOAP fault"_s);
    }
    QList<PosEntitySearchResult> results;
    QHash<QString, qsizetype> places;
    for (const XmlElement& row : entitySearchRows(reply)) {
        const QString code = field(row, "Entidade");
        if (!isSupplierCode(code)) {
            continue;
        }
        PosEntitySearchResult result{code, field(row, "Nome"), field(row, "Contribuinte")};
        if (const auto place = places.constFind(code); place != places.cend()) {
            results[*place] = std::move(result);
        } else {
            places.insert(code, results.size());
            results.append(std::move(result));
        }
    }
    return results;
}

QCoro::Task<> PosSupplierSearchScreenState::search() {
    const QString text = m_query.trimmed();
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
        QCoro::Task<std::optional<QString>> sending = PosRequest::send(
            PosService::searchSuppliersRequest(m_session, PosService::newComId(m_session), text),
            *m_transport);
        const std::optional<QString> reply = co_await sending;
        if (!reply || reply->trimmed().isEmpty()) {
            throw PlainException(u"Empty supplier response"_s);
        }
        results = readResults(*reply);
    } catch (...) {
        failed = true;
    }
    if (!alive) {
        co_return;
    }
    m_results = failed ? QList<PosEntitySearchResult>() : results;
    m_failed = failed;
    m_searching = false;
    m_searched = true;
    update();
}
