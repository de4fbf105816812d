/*
 * Sends back-office changes so that one whose answer was lost goes again under its first
 * identifier. Each public method works out a context and a request builder and hands both to send,
 * which hashes the request, looks the hash up among the pending changes, posts, judges the reply
 * and then keeps or settles the pending entry. The hash is the only link between a change and its
 * repeat, so whatever alters the built request or the scope makes it another change.
 */
#include "client/pos_changes.h"

#include "client/pos_change_context.h"
#include "foundation/clock.h"

#include <QCryptographicHash>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The session as a change says it: no key, so that the same change made
// after a new sign-in is still the same.
GlobalData withoutKey(const GlobalData& session) {
    GlobalData::Fields fields = session.fields();
    // Only the key is blanked; the other session fields stay, so whatever the builder writes from
    // them still counts towards the identity of the change.
    fields.sessao.clear();
    return GlobalData(std::move(fields));
}

// A change by what it says: the request as it would go with no session key
// and no identifier, and what tells it from an equal request that is another
// change.
QString changeOf(const PosRequest& request, const QString& scope) {
    // Action, endpoint, scope and envelope are joined in a fixed order, a missing endpoint leaving
    // its line empty. Changing the order or the separators would change every hash, and changes
    // already pending would no longer be found.
    QString content = request.soapAction;
    content += u'\n';
    content += request.endpoint ? request.endpoint->toString() : QString();
    content += u'\n';
    content += scope;
    content += u'\n';
    content += request.envelope;
    return QString::fromLatin1(
        QCryptographicHash::hash(content.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The order of names decides, not the order of values: with names Entidade, Codigo and values
// Codigo=7, Entidade=3 the result is "3". A blank value is passed over, so Entidade=" " would give
// "7". Empty when none is filled in.
QString firstValue(const PosEntityValues& values, const QStringList& names) {
    for (const QString& name : names) {
        for (const auto& [key, value] : values) {
            if (key == name && !value.trimmed().isEmpty()) {
                return value.trimmed();
            }
        }
    }
    return {};
}

}  // namespace

PosChanges::PosChanges(std::shared_ptr<const SoapTransport> transport,
                       std::shared_ptr<PosPendingChanges> pending)
    : m_transport(std::move(transport)), m_pending(std::move(pending)) {}

QCoro::Task<PosChangeOutcome> PosChanges::send(GlobalData session, Build build, QString scope,
                                               QString context, QString what,
                                               PosReplyCheck::Rule rule) const {
    // The builder runs here with an empty key and identifier, for the hash alone. As this comes
    // before the lookup and the post, a value the builder rejects ends the send with nothing
    // stored or sent.
    const QString change = changeOf(build(withoutKey(session), QString()), scope);
    // Both are held here for as long as the post runs, whatever happens to this object.
    const std::shared_ptr<const SoapTransport> transport = m_transport;
    const std::shared_ptr<PosPendingChanges> pending = m_pending;
    QCoro::Task<std::optional<PosPendingChange>> finding = pending->find(session, change);
    const std::optional<PosPendingChange> earlier = co_await finding;
    // The earlier identifier is reused as it stands; a new one is made only when no equal change
    // is pending.
    const QString comId = earlier ? earlier->comId : PosService::newComId(session);
    QCoro::Task<std::optional<QString>> sending =
        PosRequest::send(build(session, comId), *transport);
    // An exception from the post leaves at this point, before keep or settle, so an earlier
    // pending entry stays as it was.
    std::optional<QString> reply = co_await sending;
    const PosChangeOutcome::Status status = PosChangeReply::judge(reply, rule);
    if (status == PosChangeOutcome::Status::unknown) {
        // A repeat that is lost again keeps its first time: lost at 10:00 and repeated in vain at
        // 10:05, it is still stored with 10:00. Only a change not pending before takes the current
        // time, in UTC.
        QCoro::Task<> keeping = pending->keep(
            session, {.change = change,
                      .comId = comId,
                      .context = context,
                      .what = what,
                      // The server's record of the identifier dates from its first sending.
                      .lostAt = earlier ? earlier->lostAt : Clock::instance().nowLocal().toUTC()});
        co_await keeping;
    } else if (earlier) {
        // Done and refused both settle the entry, since either way the outcome is known. The same
        // change made later then gets a new identifier and counts as a change of its own.
        QCoro::Task<> settling = pending->settle(session, change);
        co_await settling;
    }
    // repeatOf is set whenever an earlier entry was found, whatever the status, so a repeat can
    // itself come back unknown.
    co_return PosChangeOutcome{
        .status = status,
        .reply = std::move(reply),
        .comId = comId,
        .repeatOf = earlier ? std::optional<QDateTime>(earlier->lostAt) : std::nullopt};
}

// The builder holds its own copy of the line because send calls it twice, for the hash and for the
// post; both calls must see the same data, or the hash would not describe what was sent.
QCoro::Task<PosChangeOutcome> PosChanges::orderLine(GlobalData session, PosService::OrderLine line,
                                                    QString what) const {
    const QString context = PosChangeContext::salespersonOrder(session, line.entity, line.address);
    QCoro::Task<PosChangeOutcome> sending = send(
        session,
        [line](const GlobalData& as, const QString& comId) {
            return PosService::saveRequestRequest(as, comId, line);
        },
        QString(), context, std::move(what), PosReplyCheck::salesperson);
    co_return co_await sending;
}

// order goes into the scope only, not into the request. Two closes for the same customer and
// address with orders "A" and "B" therefore hash differently, and the second gets its own
// identifier.
QCoro::Task<PosChangeOutcome> PosChanges::closeOrder(GlobalData session, QString address,
                                                     QString entity, QString order) const {
    const QString context = PosChangeContext::salespersonOrder(session, entity, address);
    QCoro::Task<PosChangeOutcome> sending = send(
        session,
        [address, entity](const GlobalData& as, const QString& comId) {
            return PosService::closeRequestRequest(as, comId, address, entity);
        },
        order, context, u"fecho da encomenda"_s, PosReplyCheck::salesperson);
    co_return co_await sending;
}

QCoro::Task<PosChangeOutcome> PosChanges::stockEntry(GlobalData session, PosStockEntry entry,
                                                     QString what) const {
    // All lines of a company's count share this context; they are told apart by the hash of their
    // requests, so ending the context ends them together.
    const QString context = PosChangeContext::stockCount(session);
    QCoro::Task<PosChangeOutcome> sending = send(
        session,
        [entry](const GlobalData& as, const QString& comId) {
            return PosService::saveStockRequest(as, comId, entry);
        },
        QString(), context, std::move(what), PosReplyCheck::stockLine);
    co_return co_await sending;
}

QCoro::Task<PosChangeOutcome> PosChanges::customer(GlobalData session,
                                                   PosCustomerRecord record) const {
    // A record with a blank entity falls under the "0" card, the same context for every new
    // customer of the company.
    const QString context = PosChangeContext::salespersonCard(session, record.entity);
    const QString what = record.name.trimmed();
    QCoro::Task<PosChangeOutcome> sending = send(
        session,
        [record](const GlobalData& as, const QString& comId) {
            return PosService::saveEntityRequest(as, comId, record);
        },
        QString(), context, what, PosReplyCheck::salesperson);
    co_return co_await sending;
}

QCoro::Task<PosChangeOutcome> PosChanges::registerEntity(GlobalData session, bool isNew,
                                                         PosEntityValues values) const {
    // A new record goes under "new" even when its values already hold a code; an existing one goes
    // under the first of these codes that is filled in.
    const QString record =
        isNew ? u"new"_s : firstValue(values, {u"Entidade"_s, u"Codigo"_s, u"Entity"_s});
    const QString context = PosChangeContext::entityRecord(session, record);
    const QString what = firstValue(values, {u"Nome"_s, u"Name"_s});
    QCoro::Task<PosChangeOutcome> sending = send(
        session,
        [isNew, values](const GlobalData& as, const QString& comId) {
            return PosSxEntityService::saveEntityValuesRequest(as, comId, isNew, values);
        },
        QString(), context, what, PosReplyCheck::registerSave);
    co_return co_await sending;
}
