/*
 * Closes part of a ticket through PosCloseAttemptStore, which receives callbacks to build the
 * envelope, make an identifier, judge a reply and post. The tax number is checked first, and the
 * reply is finally parsed against the identifier of the last envelope built. The result is the
 * acknowledgement, or nullopt for a blank reply.
 */
#include "client/customer_document_policy.h"
#include "client/pos_service.h"
#include "foundation/pos_exception.h"

#include <memory>
#include <utility>

QCoro::Task<std::optional<PosPartialCloseAck>> PosService::partialClosePOS(
    GlobalData session, QString attemptText, PosPartialCloseContract::Document close,
    PosCloseAttemptStore store, std::shared_ptr<const SoapTransport> transport) {
    if (!CustomerDocumentPolicy::canIssue(close.docType, close.vatNumber)) {
        throw FormatException(QStringLiteral("TAX_ID_REQUIRED"));
    }
    const QString ticket = close.ticket;
    // Must come before the attempt is set up: buildEnvelope captures a copy of close, and later
    // changes would not reach it.
    close.table = _formatMesa(close.table);

    // The identifier of the last envelope built: the stored attempt's, or the new one.
    const auto lastComId = std::make_shared<QString>();
    const std::optional<QUrl> endpoint = _apiOverride(session);
    PosCloseAttemptStore::Attempt attempt{
        .session = session,
        .ticket = ticket,
        .attemptText = std::move(attemptText),
        .buildEnvelope =
            [session, close, lastComId](const QString& comId) {
                *lastComId = comId;
                return PosPartialCloseContract::buildSoapEnvelope(session, comId, close);
            },
        .newComId = &PosService::newComId,
        .accepts =
            [](const QString& reply, const QString& comId) {
                try {
                    // Only whether parsing throws counts here; the parsed value is dropped and
                    // read again at the end.
                    PosPartialCloseContract::parseAck(reply, comId);
                    return true;
                } catch (const PosException&) {
                    return false;
                }
            },
        .transport =
            [endpoint, transport](QString envelope) {
                PosRequest request{PosEnvelope::soapAction(u"Mob"), std::move(envelope), endpoint,
                                   SoapPostOptions::kCloseTimeout};
                return PosRequest::send(std::move(request), transport);
            },
    };
    QCoro::Task<QString> sending = store.send(std::move(attempt));
    const QString reply = co_await sending;
    // A blank reply is told apart before parsing, so callers get nullopt for it and not a parse
    // error.
    if (reply.trimmed().isEmpty()) {
        co_return std::nullopt;
    }
    co_return PosPartialCloseContract::parseAck(reply, *lastComId);
}
