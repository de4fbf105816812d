/*
 * Reads or registers the customer of a command number through one POS.Command request and accepts
 * the reply only if it repeats what was asked. Both public calls go through request, which checks
 * the texts, builds the envelope, posts it and passes the reply to parseResponse. The identifier,
 * table and operation put into the envelope are the ones the reply is compared with, so they must
 * stay the same from building to parsing.
 */
#include "client/pos_command_service.h"

#include "client/pos_contract_scan.h"
#include "client/pos_envelope.h"
#include "client/pos_service.h"
#include "client/pos_temporary_service.h"
#include "foundation/pos_exception.h"

#include <utility>

namespace {

constexpr qsizetype kMaxTextLength = 50;

// Characters as a person counts them: a letter outside the basic plane is one.
qsizetype characterCount(const QString& text) {
    // Counts each code unit except a low surrogate that directly follows a high one. "A" and an
    // emoji outside the basic plane take three units but count as 2; a surrogate without its
    // partner counts as one.
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.at(i).isLowSurrogate() || i == 0 || !text.at(i - 1).isHighSurrogate()) {
            ++count;
        }
    }
    return count;
}

QCoro::Task<PosCommandRegistration> request(GlobalData session, QString operation, QString command,
                                            QString name, QString phone,
                                            std::chrono::milliseconds timeout) {
    name = name.trimmed();
    phone = phone.trimmed();
    // Measured after trimming, so outer spaces do not use up the limit: 50 characters pass, 51
    // throw before anything is posted.
    if (characterCount(name) > kMaxTextLength || characterCount(phone) > kMaxTextLength) {
        throw FormatException(QStringLiteral("Nome e telefone permitem até 50 caracteres."));
    }
    const QString table = PosTemporaryService::normalizeTable(command);
    // One identifier serves the envelope, its RequestId field and the check of the reply; making a
    // second one would cause a good confirmation to be rejected.
    const QString comId = PosService::newComId(session);
    const PosEnvelopeFields fields = {
        {QStringLiteral("Action"), QStringLiteral("POS.Command")},
        {QStringLiteral("Version"), QStringLiteral("1.0")},
        {QStringLiteral("Query"), operation},
        {QStringLiteral("Table"), table},
        {QStringLiteral("Name"), name},
        {QStringLiteral("Phone"), phone},
        {QStringLiteral("RequestId"), comId},
    };
    const std::optional<QString> reply = co_await PosTemporaryService::postMobWithSingleRetry(
        session, PosEnvelope::compactMob(session.sessao(), comId, fields), timeout);
    // A missing reply becomes an empty string, which parseResponse turns into its "Sem resposta"
    // error.
    co_return PosCommandService::parseResponse(reply.value_or(QString()), comId, table, operation);
}

}  // namespace

QCoro::Task<PosCommandRegistration> PosCommandService::read(GlobalData session, QString command,
                                                            std::chrono::milliseconds timeout) {
    // No coroutine itself: the values are moved into the parameters of request, so the returned
    // task does not depend on this call's arguments. Name and phone go out empty on a read.
    return request(std::move(session), QStringLiteral("Read"), std::move(command), QString(),
                   QString(), timeout);
}

QCoro::Task<PosCommandRegistration> PosCommandService::registerCommand(
    GlobalData session, QString command, QString name, QString phone,
    std::chrono::milliseconds timeout) {
    return request(std::move(session), QStringLiteral("Register"), std::move(command),
                   std::move(name), std::move(phone), timeout);
}

PosCommandRegistration PosCommandService::parseResponse(const QString& reply, const QString& comId,
                                                        const QString& table,
                                                        const QString& operation) {
    if (reply.trimmed().isEmpty()) {
        throw FormatException(QStringLiteral("Sem resposta ao registo da comanda."));
    }
    PosContractScan scan("PosCommand",
                         {QStringLiteral("Resposta POS.Command inválida."),
                          QStringLiteral("O servidor recusou o registo da comanda.")});
    scan.scan(reply);
    // Exactly one confirmation is accepted; with none, or with two, there is no single answer to
    // compare.
    if (scan.found().size() != 1) {
        throw FormatException(QStringLiteral("O servidor não suporta o registo da comanda."));
    }
    const XmlElement confirmation = scan.found().first();
    const auto echoed = [confirmation](std::string_view name) {
        return PosContractScan::childText(confirmation, name);
    };
    // Every echo must match, so a reply to another request fails even with Status OK. The table is
    // normalized here again, so a caller may pass it in either form.
    if (echoed("Command_Contract") != u"1" || echoed("Status") != u"OK" ||
        echoed("ComId") != comId || echoed("Operation") != operation ||
        echoed("Table") != PosTemporaryService::normalizeTable(table)) {
        throw FormatException(
            QStringLiteral("A confirmação da comanda não corresponde ao pedido."));
    }
    // Only a registration must name its Talao; a read is accepted without one.
    if (operation == u"Register" && echoed("Talao").isEmpty()) {
        throw FormatException(QStringLiteral("O servidor não confirmou o talão da comanda."));
    }
    // Name and phone come from the reply, not from what was sent, so the caller sees what the
    // server holds.
    return {echoed("Name"), echoed("Phone")};
}
