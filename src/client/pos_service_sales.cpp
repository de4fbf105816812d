/*
 * Builds and sends the till's requests: tables, tickets, history, reports, product search,
 * payments, line changes and the closing of a document. A builder shapes the PosRequest, and its
 * coroutine adds a fresh identifier from newComId and awaits the send, handing the reply back
 * unparsed. Several reads share the action POS.Get and are told apart by version and query. Table
 * names pass through _formatMesa before they enter a request, so callers may give them
 * unformatted.
 */
#include "client/customer_document_policy.h"
#include "client/pos_service.h"
#include "foundation/pos_exception.h"

namespace {

// For actions that need no input or take it all in their own fields, such as POS.Config and
// POS.Insert.
const QString kNoQuery;
// The query of the builders that take no filter from the caller: open tables, the table list and
// the history.
const QString kAllRows = QStringLiteral("%");

// An element of the request with the value exactly as given.
PosEnvelopeField fieldAsGiven(const char* name, const QString& value) {
    // Nothing is trimmed here, unlike in the back-office requests. A builder that wants a clean
    // value has to trim it first, as insertPOSRequest does.
    return {QString::fromLatin1(name), value};
}

// Credit and debit notes carry the reference of the document they correct.
bool isCorrectionNote(const QString& docType) {
    // Case and outer spaces are ignored, so " nc " counts as "NC".
    const QString code = docType.trimmed().toUpper();
    return code == QStringLiteral("DB") || code == QStringLiteral("NC");
}

}  // namespace

// Version "0.1" is also what getMesaTalaoRequest sends for a table that is not a command; there
// the query is a table, here it is "%".
PosRequest PosService::getMesasAbertasRequest(const GlobalData& session, const QString& comId) {
    return PosRequest::mobAction(session, comId, QStringLiteral("POS.Get"), QStringLiteral("0.1"),
                                 kAllRows);
}

QCoro::Task<std::optional<QString>> PosService::getMesasAbertas(GlobalData session) {
    co_return co_await PosRequest::send(getMesasAbertasRequest(session, newComId(session)));
}

PosRequest PosService::dazUzaTablesRequest(const GlobalData& session, const QString& comId) {
    return PosRequest::mobAction(session, comId, QStringLiteral("POS.Tables"),
                                 QStringLiteral("1.0"), kAllRows);
}

QCoro::Task<std::optional<QString>> PosService::dazUzaTables(GlobalData session) {
    co_return co_await PosRequest::send(dazUzaTablesRequest(session, newComId(session)));
}

// The table goes in a field of its own and the query stays empty, whereas getMesaTalaoRequest puts
// the table in the query.
PosRequest PosService::getMesaLinhasRequest(const GlobalData& session, const QString& comId,
                                            const QString& table) {
    return PosRequest::mobAction(session, comId, QStringLiteral("POS.Lines"), QStringLiteral("1.0"),
                                 kNoQuery, {fieldAsGiven("Table", _formatMesa(table))});
}

QCoro::Task<std::optional<QString>> PosService::getMesaLinhas(GlobalData session, QString table) {
    co_return co_await PosRequest::send(getMesaLinhasRequest(session, newComId(session), table));
}

PosRequest PosService::getMesaTalaoRequest(const GlobalData& session, const QString& comId,
                                           const QString& table, bool isCommand) {
    // The leading '-' sets this query apart from the bare ticket that getTalaoCompletoRequest
    // sends with the same action. A table formatted as "07" is asked for as "-07".
    const QString query = u'-' + _formatMesa(table);
    // The version alone carries isCommand: "0.3" for a command, "0.1" otherwise. The query is the
    // same in both cases.
    return PosRequest::mobAction(session, comId, QStringLiteral("POS.Get"),
                                 isCommand ? QStringLiteral("0.3") : QStringLiteral("0.1"), query);
}

QCoro::Task<std::optional<QString>> PosService::getMesaTalao(GlobalData session, QString table,
                                                             bool isCommand) {
    co_return co_await PosRequest::send(
        getMesaTalaoRequest(session, newComId(session), table, isCommand));
}

// The caller chooses the version, and with it which form of POS.Get is asked for. The ticket is
// sent exactly as given, without trimming or a prefix.
PosRequest PosService::getTalaoCompletoRequest(const GlobalData& session, const QString& comId,
                                               const QString& ticket, const QString& version) {
    return PosRequest::mobAction(session, comId, QStringLiteral("POS.Get"), version, ticket);
}

QCoro::Task<std::optional<QString>> PosService::getTalaoCompleto(GlobalData session, QString ticket,
                                                                 QString version) {
    co_return co_await PosRequest::send(
        getTalaoCompletoRequest(session, newComId(session), ticket, version));
}

PosRequest PosService::dazUzaConfigRequest(const GlobalData& session, const QString& comId) {
    return PosRequest::mobAction(session, comId, QStringLiteral("POS.Config"),
                                 QStringLiteral("1.0"), kNoQuery);
}

QCoro::Task<std::optional<QString>> PosService::dazUzaConfig(GlobalData session) {
    co_return co_await PosRequest::send(dazUzaConfigRequest(session, newComId(session)));
}

// Version "0.2" is what separates this from the open tables, which use the same action and query.
// No row count is sent, so a limit cannot be changed here.
PosRequest PosService::getHistoricoUltimos50Request(const GlobalData& session,
                                                    const QString& comId) {
    return PosRequest::mobAction(session, comId, QStringLiteral("POS.Get"), QStringLiteral("0.2"),
                                 kAllRows);
}

QCoro::Task<std::optional<QString>> PosService::getHistoricoUltimos50(GlobalData session) {
    co_return co_await PosRequest::send(getHistoricoUltimos50Request(session, newComId(session)));
}

// The query is passed on untouched, so the caller must supply it complete. The action is written
// "Pos." and not "POS." as in POS.Get, and goes out with that spelling.
PosRequest PosService::dazUzaReportRequest(const GlobalData& session, const QString& comId,
                                           const QString& reportQuery) {
    return PosRequest::mobAction(session, comId, QStringLiteral("Pos.Report"),
                                 QStringLiteral("1.0"), reportQuery);
}

QCoro::Task<std::optional<QString>> PosService::dazUzaReport(GlobalData session,
                                                             QString reportQuery) {
    co_return co_await PosRequest::send(
        dazUzaReportRequest(session, newComId(session), reportQuery));
}

// The ticket is the whole input; it is neither trimmed nor checked for being empty.
PosRequest PosService::getIvaResumoRequest(const GlobalData& session, const QString& comId,
                                           const QString& ticket) {
    return PosRequest::mobAction(session, comId, QStringLiteral("Pos.IVA"), QStringLiteral("1.0"),
                                 ticket);
}

QCoro::Task<std::optional<QString>> PosService::getIvaResumo(GlobalData session, QString ticket) {
    co_return co_await PosRequest::send(getIvaResumoRequest(session, newComId(session), ticket));
}

// Ties a tax number to a table. Only the table is reformatted; the number goes out as typed, and
// an empty one is sent as an empty field.
PosRequest PosService::posVatRequest(const GlobalData& session, const QString& comId,
                                     const QString& table, const QString& vatNumber) {
    return PosRequest::mobAction(
        session, comId, QStringLiteral("Pos.Vat"), QStringLiteral("1.0"), kNoQuery,
        {fieldAsGiven("Table", _formatMesa(table)), fieldAsGiven("VatNumber", vatNumber)});
}

QCoro::Task<std::optional<QString>> PosService::posVat(GlobalData session, QString table,
                                                       QString vatNumber) {
    co_return co_await PosRequest::send(
        posVatRequest(session, newComId(session), table, vatNumber));
}

// The search text is the query, and Reference is sent empty. A blank entity becomes "0": for an
// entity of " " and the text " tea ", the request has Entity "0" and the query "tea".
PosRequest PosService::searchProdutosRequest(const GlobalData& session, const QString& comId,
                                             const QString& entity, const QString& searchText) {
    const QString entityCode = entity.trimmed();
    return PosRequest::mobAction(
        session, comId, QStringLiteral("POS.ReadProduct"), QStringLiteral("2.0"),
        searchText.trimmed(),
        {fieldAsGiven("Entity", entityCode.isEmpty() ? QStringLiteral("0") : entityCode),
         fieldAsGiven("Reference", QString())});
}

QCoro::Task<std::optional<QString>> PosService::searchProdutos(GlobalData session, QString entity,
                                                               QString searchText) {
    co_return co_await PosRequest::send(
        searchProdutosRequest(session, newComId(session), entity, searchText));
}

// Adds one part of a payment, so an invoice paid in two ways takes two calls. The ticket is sent
// both as the query and as Talao and must be the same in both. The amount is passed on as text,
// with no change of decimal sign, so the caller has to supply it in its final form.
PosRequest PosService::addTalaoPaymentPOSRequest(const GlobalData& session, const QString& comId,
                                                 const PosInvoicePaymentPart& part,
                                                 const QString& ticket) {
    return PosRequest::mobAction(
        session, comId, QStringLiteral("POS.Payment.Add"), QStringLiteral("1.0"), ticket,
        {fieldAsGiven("Talao", ticket), fieldAsGiven("Payment_Type", part.typeCode),
         fieldAsGiven("Amount", part.amount), fieldAsGiven("Method", part.methodLabel)});
}

QCoro::Task<std::optional<QString>> PosService::addTalaoPaymentPOS(GlobalData session,
                                                                   PosInvoicePaymentPart part,
                                                                   QString ticket) {
    co_return co_await PosRequest::send(
        addTalaoPaymentPOSRequest(session, newComId(session), part, ticket));
}

// Names only the ticket, with no type or amount, so it cannot single out one payment part.
PosRequest PosService::clearTalaoPaymentsPOSRequest(const GlobalData& session, const QString& comId,
                                                    const QString& ticket) {
    return PosRequest::mobAction(session, comId, QStringLiteral("POS.Payment.Clear"),
                                 QStringLiteral("1.0"), ticket, {fieldAsGiven("Talao", ticket)});
}

QCoro::Task<std::optional<QString>> PosService::clearTalaoPaymentsPOS(GlobalData session,
                                                                      QString ticket) {
    co_return co_await PosRequest::send(
        clearTalaoPaymentsPOSRequest(session, newComId(session), ticket));
}

// One builder serves the different line changes: the command and the version both come from the
// caller, and the line itself is described by the fields, with no query.
PosRequest PosService::insertPOSRequest(const GlobalData& session, const QString& comId,
                                        const PosLineChange& change) {
    const QString table = _formatMesa(change.table);
    // Trimmed before the test, so a position of spaces also counts as missing and is sent as "00",
    // while " 03 " gives "03".
    const QString position = change.position.trimmed();
    // QString::number ignores the locale, so the quantity gets no decimal comma. Price and
    // discount are text and are only trimmed; a comma typed in them is sent as a comma.
    return PosRequest::mobAction(
        session, comId, QStringLiteral("POS.Insert"), change.version, kNoQuery,
        {fieldAsGiven("Command", change.command.trimmed()),
         fieldAsGiven("Reference", change.reference.trimmed()),
         fieldAsGiven("Quantity", QString::number(change.quantity)),
         fieldAsGiven("Price", change.price.trimmed()),
         fieldAsGiven("Discount", change.discount.trimmed()), fieldAsGiven("Table", table),
         fieldAsGiven("Position", position.isEmpty() ? QStringLiteral("00") : position)});
}

QCoro::Task<std::optional<QString>> PosService::insertPOS(GlobalData session,
                                                          PosLineChange change) {
    co_return co_await PosRequest::send(insertPOSRequest(session, newComId(session), change));
}

// Checks the tax number rule before building anything, so a refused document never becomes a
// request. partialClosePOS applies the same check and throws the same code; keep the two in step.
PosRequest PosService::closePOSRequest(const GlobalData& session, const QString& comId,
                                       const PosDocumentClose& close) {
    if (!CustomerDocumentPolicy::canIssue(close.docType, close.vatNumber)) {
        throw FormatException(QStringLiteral("TAX_ID_REQUIRED"));
    }
    // Name and email are optional, but their fields are not: a missing value is sent as an empty
    // one, so the request does not show the difference.
    PosEnvelopeFields own = {
        fieldAsGiven("Doc_Type", close.docType),
        fieldAsGiven("Serie", close.series),
        fieldAsGiven("Payment_Type", close.paymentType),
        fieldAsGiven("Amount", close.amount),
        fieldAsGiven("Contribuinte", close.vatNumber),
        fieldAsGiven("Nome", close.name.value_or(QString())),
        fieldAsGiven("Telefone", QString()),
        fieldAsGiven("Email", close.email.value_or(QString())),
    };
    // Appended after the common fields, which makes 11 fields for DB and NC and 8 for other types.
    if (isCorrectionNote(close.docType)) {
        own.append({fieldAsGiven("Serial", QString()), fieldAsGiven("Number", QString()),
                    fieldAsGiven("Raison", QString())});
    }
    PosRequest request = PosRequest::mobAction(session, comId, QStringLiteral("POS.Close"),
                                               QStringLiteral("1.0"), close.ticket, own);
    // Set on the finished request because the mobAction call takes no timeout. partialClosePOS
    // posts with the same constant.
    request.timeout = SoapPostOptions::kCloseTimeout;
    return request;
}

// The TAX_ID_REQUIRED exception surfaces when the task is awaited, before anything is sent. Unlike
// partialClosePOS, this goes straight to PosRequest::send without an attempt store, and a second
// call asks for a new identifier.
QCoro::Task<std::optional<QString>> PosService::closePOS(GlobalData session,
                                                         PosDocumentClose close) {
    co_return co_await PosRequest::send(closePOSRequest(session, newComId(session), close));
}
