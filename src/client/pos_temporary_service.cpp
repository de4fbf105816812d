/*
 * Runs a temporary-entry request from arguments to checked result. The three public operations
 * only fill an Entry and hand it to the local request coroutine, which normalizes the table,
 * builds the envelope, posts it with one possible repeat and parses the reply. The identifier
 * drawn at the start goes into the envelope and is compared again in the reply, which ties the two
 * together. The session and the entry are moved into that coroutine, so they outlive the call that
 * started it.
 */
#include "client/pos_temporary_service.h"

#include "client/pos_contract_scan.h"
#include "client/pos_envelope.h"
#include "client/pos_request.h"
#include "client/pos_service.h"
#include "foundation/pos_exception.h"

#include <utility>

namespace {

constexpr int kMaxQuantity = 999999;

QString quoted(const QString& value) {
    return u'"' + value + u'"';
}

// Children not named "Line" are skipped, but a single invalid line refuses the whole reply instead
// of being dropped, so a caller does not get a partial list. An empty list is valid and gives no
// rows.
QList<PosFieldMap> entryRows(XmlElement lines) {
    QList<PosFieldMap> rows;
    lines.forEachChild([&rows](XmlElement line) {
        if (line.localNameView() != "Line") {
            return;
        }
        PosFieldMap row;
        line.forEachChild([&row](XmlElement field) {
            row.insert(field.localName(), field.innerText().trimmed());
        });
        // An absent field and a blank one are treated alike, as the texts were trimmed above.
        if (row.value(u"Referencia").value_or(QString()).isEmpty() ||
            row.value(u"Numero_Linha_Documento").value_or(QString()).isEmpty()) {
            throw FormatException(QStringLiteral("Resposta POS.Entry contém uma linha inválida."));
        }
        rows.append(std::move(row));
    });
    return rows;
}

QCoro::Task<PosTemporaryResult> request(GlobalData session, PosTemporaryService::Entry entry,
                                        std::chrono::milliseconds timeout) {
    // Drawn once per request, not per attempt: a repeat must carry the same identifier, and
    // parseResponse compares the reply with it.
    const QString comId = PosService::newComId(session);
    // Normalizing again in buildEnvelope and parseResponse changes nothing, as "007" becomes "7"
    // and "7" stays "7".
    entry.table = PosTemporaryService::normalizeTable(entry.table);
    const std::optional<QString> reply = co_await PosTemporaryService::postMobWithSingleRetry(
        session, PosTemporaryService::buildEnvelope(session, comId, entry), timeout);
    // No reply after both attempts becomes an empty text, which parseResponse refuses as
    // unconfirmed.
    co_return PosTemporaryService::parseResponse(reply.value_or(QString()), comId, entry.table,
                                                 entry.operation);
}

}  // namespace

QCoro::Task<PosTemporaryResult> PosTemporaryService::readTemporary(
    GlobalData session, QString table, QString position, std::chrono::milliseconds timeout) {
    Entry entry;
    entry.operation = QStringLiteral("Read");
    entry.table = std::move(table);
    entry.position = std::move(position);
    return request(std::move(session), std::move(entry), timeout);
}

QCoro::Task<PosTemporaryResult> PosTemporaryService::insertTemporary(
    QString command, GlobalData session, QString table, QString position, int quantity,
    QString reference, QString price, QString discount, std::chrono::milliseconds timeout) {
    Entry entry;
    entry.operation = QStringLiteral("Insert");
    entry.table = std::move(table);
    entry.command = std::move(command);
    entry.reference = std::move(reference);
    entry.quantity = quantity;
    entry.price = std::move(price);
    entry.discount = std::move(discount);
    entry.position = std::move(position);
    return request(std::move(session), std::move(entry), timeout);
}

QCoro::Task<PosTemporaryResult> PosTemporaryService::commitTemporary(
    GlobalData session, QString table, QString position, std::chrono::milliseconds timeout) {
    Entry entry;
    entry.operation = QStringLiteral("Commit");
    entry.table = std::move(table);
    entry.position = std::move(position);
    return request(std::move(session), std::move(entry), timeout);
}

QString PosTemporaryService::normalizeTable(const QString& text) {
    const QString trimmed = text.trimmed();
    // The limit of six characters also keeps toInt below from overflowing. " 0042 " gives "42" and
    // "000000" gives "0", while "", "+5", "12a" and "1234567" are refused. The range test admits
    // ASCII digits alone, unlike QChar::isDigit.
    bool digitsOnly = !trimmed.isEmpty() && trimmed.size() <= 6;
    for (const QChar c : trimmed) {
        digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
    }
    if (!digitsOnly) {
        throw FormatException(QStringLiteral("Mesa/comanda deve ter até 6 dígitos numéricos."));
    }
    return QString::number(trimmed.toInt());
}

QString PosTemporaryService::buildEnvelope(const GlobalData& session, const QString& comId,
                                           const Entry& entry) {
    const QString& operation = entry.operation;
    if (operation != u"Read" && operation != u"Insert" && operation != u"Commit") {
        throw ArgumentError(QStringLiteral("Operação desconhecida: %1.").arg(quoted(operation)),
                            QStringLiteral("operation"));
    }
    // Command and quantity are checked for Insert only; the other operations still send whatever
    // the entry holds, normally the defaults "I" and 1.
    if (operation == u"Insert") {
        const QString& command = entry.command;
        if (command != u"I" && command != u"E" && command != u"R") {
            throw ArgumentError(QStringLiteral("Código de alteração de linha desconhecido: %1.")
                                    .arg(quoted(command)),
                                QStringLiteral("command"));
        }
        // "R" is exempt because its quantity has no effect: "E" with 0 is refused, "R" with 0 goes
        // out as "0.000".
        if (command != u"R" && (entry.quantity < 1 || entry.quantity > kMaxQuantity)) {
            throw ArgumentError(
                QStringLiteral("A quantidade deve estar entre 1 e 999999: %1.").arg(entry.quantity),
                QStringLiteral("quantity"));
        }
    }
    // The quantity is a whole number written with three decimals, so 3 becomes "3.000". The
    // reference is trimmed here, while price, discount and position go out as the caller gave
    // them.
    const PosEnvelopeFields fields = {
        {QStringLiteral("Action"), QStringLiteral("POS.Entry")},
        {QStringLiteral("Version"), QStringLiteral("1.0")},
        {QStringLiteral("Query"), operation},
        {QStringLiteral("Empresa"), session.empresa()},
        {QStringLiteral("User"), session.utilizador()},
        {QStringLiteral("Table"), normalizeTable(entry.table)},
        {QStringLiteral("Command"), entry.command},
        {QStringLiteral("Reference"), entry.reference.trimmed()},
        {QStringLiteral("Quantity"), QString::number(entry.quantity) + QStringLiteral(".000")},
        {QStringLiteral("Price"), entry.price},
        {QStringLiteral("Discount"), entry.discount},
        {QStringLiteral("Position"), entry.position},
        {QStringLiteral("RequestId"), comId},
    };
    return PosEnvelope::compactMob(session.sessao(), comId, fields);
}

QCoro::Task<std::optional<QString>> PosTemporaryService::postWithSingleRetry(QString envelope,
                                                                             SendStep send) {
    // The step receives a copy, which leaves the envelope intact for a repeat. An exception leaves
    // the coroutine here, without a second attempt.
    std::optional<QString> reply = co_await send(envelope);
    if (!reply) {
        // Only a missing reply leads here. A reply that is present but blank is returned as it is,
        // since the server did answer.
        reply = co_await send(envelope);
    }
    co_return reply;
}

QCoro::Task<std::optional<QString>> PosTemporaryService::postMobWithSingleRetry(
    const GlobalData& session, QString envelope, std::chrono::milliseconds timeout) {
    // Serves as a template with an empty envelope. The session is read here and not captured, so
    // the reference need not outlive this call, although the returned task does.
    const PosRequest post{PosEnvelope::soapAction(u"Mob"), QString(),
                          PosService::_apiOverride(session), timeout};
    // Captures the template by value because the step runs after this function has returned. It
    // may run twice, so each run fills in its own copy.
    SendStep send = [post](QString text) {
        PosRequest once = post;
        once.envelope = std::move(text);
        return PosRequest::send(std::move(once));
    };
    return postWithSingleRetry(std::move(envelope), std::move(send));
}

PosTemporaryResult PosTemporaryService::parseResponse(const QString& reply, const QString& comId,
                                                      const QString& table,
                                                      const QString& operation) {
    if (reply.trimmed().isEmpty()) {
        throw FormatException(QStringLiteral("Sem confirmação da entrada pelo servidor."));
    }
    PosContractScan scan("PosEntry", {QStringLiteral("Resposta POS.Entry demasiado aninhada."),
                                      QStringLiteral("O Soap_Mob devolveu um erro na entrada.")});
    scan.scan(reply);
    // Two confirmations are refused just like none, since it would be unclear which one answers
    // this request.
    if (scan.found().size() != 1) {
        throw FormatException(QStringLiteral("O servidor não confirmou o contrato POS.Entry."));
    }
    const XmlElement entry = scan.found().first();
    const auto echoed = [entry](std::string_view name) {
        return PosContractScan::childText(entry, name);
    };
    // All five values must match exactly, so a late answer to another request fails on ComId even
    // for the same table. The echoed table is compared with the canonical form: a request for
    // "007" expects "7".
    if (echoed("Entry_Contract") != u"1" || echoed("Status") != u"OK" || echoed("ComId") != comId ||
        echoed("Entry_Operation") != operation || echoed("Table") != normalizeTable(table)) {
        throw FormatException(QStringLiteral("A confirmação POS.Entry não corresponde ao pedido."));
    }
    // A missing list is an error, but an empty one is a valid entry without lines.
    const XmlElement lines = entry.firstChild("Lines");
    if (!lines) {
        throw FormatException(QStringLiteral("Resposta POS.Entry sem lista de linhas."));
    }
    return PosTemporaryResult(operation, entryRows(lines));
}
