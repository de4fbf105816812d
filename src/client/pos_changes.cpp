#include "client/pos_changes.h"

#include <utility>

namespace {

// A change by its content: the request as it would go with no identifier,
// and what tells it from an equal request that is another change.
QString contentOf(const PosRequest& request, const QString& scope) {
    QString content = request.soapAction;
    content += u'\n';
    content += request.endpoint ? request.endpoint->toString() : QString();
    content += u'\n';
    content += scope;
    content += u'\n';
    content += request.envelope;
    return content;
}

}  // namespace

PosChanges::PosChanges(std::shared_ptr<const SoapTransport> transport,
                       std::shared_ptr<PosPendingChanges> pending)
    : m_transport(std::move(transport)), m_pending(std::move(pending)) {}

QCoro::Task<PosChangeOutcome> PosChanges::send(GlobalData session, Build build, QString scope,
                                               PosReplyCheck::Rule rule) const {
    const QString change = contentOf(build(QString()), scope);
    const QString comId = m_pending->comIdFor(change, session);
    // Both are held here for as long as the post runs, whatever happens to this object.
    const std::shared_ptr<const SoapTransport> transport = m_transport;
    const std::shared_ptr<PosPendingChanges> pending = m_pending;
    QCoro::Task<std::optional<QString>> sending = PosRequest::send(build(comId), *transport);
    std::optional<QString> reply = co_await sending;
    const PosChangeOutcome::Status status = PosChangeReply::judge(reply, rule);
    if (status == PosChangeOutcome::Status::unknown) {
        pending->keep(change, comId);
    } else {
        pending->settle(change);
    }
    co_return PosChangeOutcome{.status = status, .reply = std::move(reply), .comId = comId};
}

QCoro::Task<PosChangeOutcome> PosChanges::orderLine(GlobalData session,
                                                    PosService::OrderLine line) const {
    QCoro::Task<PosChangeOutcome> sending = send(
        session,
        [session, line](const QString& comId) {
            return PosService::saveRequestRequest(session, comId, line);
        },
        QString(), PosReplyCheck::salesperson);
    co_return co_await sending;
}

QCoro::Task<PosChangeOutcome> PosChanges::closeOrder(GlobalData session, QString address,
                                                     QString entity, QString order) const {
    QCoro::Task<PosChangeOutcome> sending = send(
        session,
        [session, address, entity](const QString& comId) {
            return PosService::closeRequestRequest(session, comId, address, entity);
        },
        order, PosReplyCheck::salesperson);
    co_return co_await sending;
}

QCoro::Task<PosChangeOutcome> PosChanges::stockEntry(GlobalData session,
                                                     PosStockEntry entry) const {
    QCoro::Task<PosChangeOutcome> sending = send(
        session,
        [session, entry](const QString& comId) {
            return PosService::saveStockRequest(session, comId, entry);
        },
        QString(), PosReplyCheck::stockLine);
    co_return co_await sending;
}

QCoro::Task<PosChangeOutcome> PosChanges::customer(GlobalData session,
                                                   PosCustomerRecord record) const {
    QCoro::Task<PosChangeOutcome> sending = send(
        session,
        [session, record](const QString& comId) {
            return PosService::saveEntityRequest(session, comId, record);
        },
        QString(), PosReplyCheck::salesperson);
    co_return co_await sending;
}

QCoro::Task<PosChangeOutcome> PosChanges::registerEntity(GlobalData session, bool isNew,
                                                         PosEntityValues values) const {
    QCoro::Task<PosChangeOutcome> sending = send(
        session,
        [session, isNew, values](const QString& comId) {
            return PosSxEntityService::saveEntityValuesRequest(session, comId, isNew, values);
        },
        QString(), PosReplyCheck::registerSave);
    co_return co_await sending;
}
