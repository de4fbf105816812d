/*
 * Each query is one round trip: a request is built, posted through the shared transport, and its
 * reply turned into typed records by a small reader function. The public methods pair a request
 * builder with a reader and hand both to sendAndRead, or to sendAndReadUtf8 where the reader wants
 * bytes; both go through readReply, which settles missing and blank replies before the reader
 * runs. Nothing is caught on the way, so what a builder or reader throws reaches whoever awaits
 * the task. An empty list means a reply that was read, std::nullopt one that gave no reading.
 */
#include "client/pos_reads.h"

#include "client/back_office_rows.h"
#include "client/classic_pos_repository.h"
#include "client/delivery_addresses.h"
#include "client/emails_from_xml_response.h"
#include "client/entity_register_rows.h"
#include "client/entity_vat_numbers.h"
#include "client/pos_fiscal_parser.h"
#include "client/pos_history_reply.h"
#include "client/pos_iva_parser.h"
#include "client/pos_product_reader.h"
#include "client/pos_reply_check.h"
#include "client/pos_service.h"
#include "client/pos_sx_entity_service.h"
#include "client/soap_payload.h"
#include "client/supplier_search_results.h"

#include <type_traits>
#include <utility>

namespace {

// What a blank reply is to a read: as good as none, there being nothing in
// it to read, or text for its reader, for a read whose screen takes it for an
// unreadable reply.
enum class BlankReply { none, toReader };

// Wraps a reader's plain result, so that QList<PosFieldMap> becomes
// std::optional<QList<PosFieldMap>> and the missing reply has a value of its own.
template <typename T>
struct Optional {
    using type = std::optional<T>;
};
// Keeps an optional result as it is. Without this specialisation readVat would yield an optional
// inside an optional, and callers would have to test twice.
template <typename T>
struct Optional<std::optional<T>> {
    using type = std::optional<T>;
};
// What a read yields for a reader: its records, or nothing. A reader that may
// itself find nothing in a reply yields an optional already.
template <typename Reader, typename Reply>
using ReadOf = typename Optional<std::invoke_result_t<Reader, Reply&&>>::type;

// A null or empty string counts as blank too, as does one of whitespace alone.
bool isBlank(QStringView reply) {
    return reply.trimmed().isEmpty();
}

// Trimming the start is enough to decide: if anything but leading space is there, something
// remains. The bytes are judged through a view, without being decoded to text first.
bool isBlank(const QByteArray& reply) {
    return SoapPayload::trimmedStart(SoapPayload::view(reply)).empty();
}

// Reads the reply of a request that was sent, keeping the transport for as
// long as it posts.
template <typename Reply, typename Reader>
QCoro::Task<ReadOf<Reader, Reply>> readReply(QCoro::Task<std::optional<Reply>> sending,
                                             Reader reader, BlankReply blank) {
    // The task is a parameter of this coroutine, so it lives in the frame until the reply is in.
    // An error raised while sending comes out here, and the reader is then never called.
    std::optional<Reply> reply = co_await sending;
    // The missing reply has to be ruled out first, as isBlank dereferences the optional. A reply
    // of two spaces gives std::nullopt under BlankReply::none, but reaches the reader unchanged
    // under BlankReply::toReader.
    if (!reply || (blank == BlankReply::none && isBlank(*reply))) {
        co_return std::nullopt;
    }
    // Handed over: a reader that parses the bytes in place need not copy them.
    co_return reader(std::move(*reply));
}

// Sends the built request and reads its reply as text.
template <typename Reader>
QCoro::Task<ReadOf<Reader, QString>> sendAndRead(PosRequest request,
                                                 std::shared_ptr<const SoapTransport> transport,
                                                 Reader reader,
                                                 BlankReply blank = BlankReply::none) {
    // send gets a plain reference to the transport, while the shared_ptr is a parameter held in
    // this coroutine's frame. That copy keeps the transport alive during the post, even if the
    // PosReads that started it is gone.
    QCoro::Task<ReadOf<Reader, QString>> reading =
        readReply<QString>(PosRequest::send(std::move(request), *transport), reader, blank);
    // Awaiting here, rather than passing the inner task back, is what holds the frame, and with it
    // the transport, until the read is over.
    co_return co_await reading;
}

// The same, the reply as the UTF-8 that came, for a reader that parses the bytes.
template <typename Reader>
QCoro::Task<ReadOf<Reader, QByteArray>> sendAndReadUtf8(
    PosRequest request, std::shared_ptr<const SoapTransport> transport, Reader reader) {
    // BlankReply::none is fixed on this path, so a byte reader is never given a blank reply. A
    // read that needs BlankReply::toReader has to go through sendAndRead.
    QCoro::Task<ReadOf<Reader, QByteArray>> reading = readReply<QByteArray>(
        PosRequest::sendUtf8(std::move(request), *transport), reader, BlankReply::none);
    co_return co_await reading;
}

// Hands the rows on without judging them: an empty list is passed to the caller as a valid
// reading, unlike in the readers that go through searched.
QList<PosFieldMap> readRows(const QString& reply) {
    return ClassicPosRepository::rows(reply);
}

PosIssuedDocument readIssued(const QString& reply) {
    return PosFiscalParser::issuedDocument(reply);
}

// A finding of the check is dropped rather than thrown, so the caller cannot tell a refused
// summary from a missing reply. A reply that is not XML gives the check nothing to find and goes
// on to PosIvaParser::parse, which decides what becomes of it.
std::optional<QList<PosIvaSummary>> readVat(const QString& reply) {
    if (PosReplyCheck::check(reply)) {
        return std::nullopt;
    }
    return PosIvaParser::parse(reply);
}

// What a search found: nothing only when the service said so; an empty
// reading of any other reply (a web server's page, a fault) is a failed search.
template <typename Found>
Found searched(Found found, const QString& reply) {
    // Only an empty finding pays for the second look at the reply. A web page that yields no
    // records has a root other than Envelope and throws; a SOAP envelope without a fault and
    // without records gives the empty list back. A finding with records is returned with no check
    // here, so a reader that must refuse faults in any case calls requireNoFault itself.
    if (found.isEmpty()) {
        PosReplyCheck::requireAnswer(reply);
    }
    return found;
}

// The three product readers differ only in the Reading they ask for, though the replies come from
// the same searchProdutos request. The Reading must match the screen that will use the records.
QList<ProdutoPos> readArticles(const QString& reply) {
    return searched(PosProductReader::read(reply, PosProductReader::Reading::articles), reply);
}

QList<ProdutoPos> readOrderProducts(const QString& reply) {
    return searched(PosProductReader::read(reply, PosProductReader::Reading::order), reply);
}

QList<ProdutoPos> readStockProducts(const QString& reply) {
    return searched(PosProductReader::read(reply, PosProductReader::Reading::stock), reply);
}

// Takes the buffer by value and moves it on, so the bytes received by readReply reach the parser
// without a copy.
QList<PosReportRow> readReport(QByteArray reply) {
    return PosReportRow::parseRows(std::move(reply));
}

QList<PosHistoryDocument> readHistory(const QString& reply) {
    return PosHistoryReply::documents(reply);
}

PosHistoryTicket readHistoryTicket(const QString& reply) {
    return PosHistoryReply::ticket(reply);
}

// The buffer is moved into supplierSearchResults, which leaves no reply here for searched to
// examine. How an empty finding is treated is therefore up to that function.
QList<PosEntitySearchResult> readSuppliers(QByteArray reply) {
    return supplierSearchResults(std::move(reply));
}

// A search that a fault answered found nothing: it failed, and must not read as no such entity.
EntitySearchRows readEntitySearch(const QString& reply) {
    // This runs whether or not there are rows, whereas searched looks for a fault only when there
    // are none. Text that does not parse passes this check and is caught by searched if it yields
    // no rows.
    PosReplyCheck::requireNoFault(reply);
    return searched(entitySearchRows(reply), reply);
}

// The salesperson rule looks for marks in the raw text instead of walking the XML, so it also
// works on a reply that does not parse. An empty result is not an error here, since a chosen
// customer is read rather than searched for.
EntitySearchRows readEntityDetail(const QString& reply) {
    PosReplyCheck::requireNoFault(reply, PosReplyCheck::salesperson);
    return entitySearchRows(reply);
}

// An empty list is a valid answer, a customer without delivery addresses, so only a fault is
// refused ahead of the parsing.
QList<ClassicDeliveryAddress> readDeliveryAddresses(const QString& reply) {
    PosReplyCheck::requireNoFault(reply);
    return parseDeliveryAddresses(reply);
}

EntitySearchRows readBackOfficeRows(const QString& reply) {
    return backOfficeRows(reply);
}

PosDocumentEmailPayload readEmailPayload(const QString& reply) {
    return PosDocumentEmailPayload::fromSoapResponse(reply);
}

// Serves two different requests, the customer's record and the e-mail candidates for a VAT number,
// so a change here affects both entityEmails and documentEmails.
QStringList readEmails(const QString& reply) {
    return emailsFromXmlResponse(reply);
}

QList<PosEntitySearchResult> readEntityVatNumbers(const QString& reply) {
    return entityVatNumbers(reply);
}

QList<PosFieldMap> readRegisterEntities(const QString& reply) {
    return entityRegisterRows(reply, true);
}

// The flag drops rows without a code before searched counts them. A sound envelope holding nothing
// but such rows therefore yields an empty list, not an error.
QList<PosFieldMap> readRegisterSearch(const QString& reply) {
    PosReplyCheck::requireNoFault(reply);
    return searched(entityRegisterRows(reply, true), reply);
}

// Passing false keeps rows without a code, which the other two register readers leave out.
QList<PosFieldMap> readRegisterLookup(const QString& reply) {
    return entityRegisterRows(reply, false);
}

}  // namespace

// The transport must not be null: every read dereferences it when sending, with no test before.
PosReads::PosReads(std::shared_ptr<const SoapTransport> transport)
    : m_transport(std::move(transport)) {}

// The session is taken by value, as in the other reads, because a coroutine keeps its parameters
// in its own frame: a reference could dangle once the caller has moved on while the reply is
// awaited.
QCoro::Task<std::optional<QList<PosFieldMap>>> PosReads::openTables(GlobalData session) const {
    co_return co_await sendAndRead(
        PosService::getMesasAbertasRequest(session, PosService::newComId(session)), m_transport,
        &readRows);
}

QCoro::Task<std::optional<QList<PosFieldMap>>> PosReads::tables(GlobalData session) const {
    co_return co_await sendAndRead(
        PosService::dazUzaTablesRequest(session, PosService::newComId(session)), m_transport,
        &readRows);
}

// The request is built inside the coroutine, so a table the builder refuses is reported when the
// task is awaited, not at the call itself.
QCoro::Task<std::optional<QList<PosFieldMap>>> PosReads::ticketLines(GlobalData session,
                                                                     QString table) const {
    co_return co_await sendAndRead(
        PosService::getMesaLinhasRequest(session, PosService::newComId(session), table),
        m_transport, &readRows);
}

QCoro::Task<std::optional<QList<PosFieldMap>>> PosReads::tableTickets(GlobalData session,
                                                                      QString table,
                                                                      bool isCommand) const {
    co_return co_await sendAndRead(
        PosService::getMesaTalaoRequest(session, PosService::newComId(session), table, isCommand),
        m_transport, &readRows);
}

QCoro::Task<std::optional<QList<PosFieldMap>>> PosReads::terminalConfig(GlobalData session) const {
    co_return co_await sendAndRead(
        PosService::dazUzaConfigRequest(session, PosService::newComId(session)), m_transport,
        &readRows);
}

QCoro::Task<std::optional<QList<PosReportRow>>> PosReads::report(GlobalData session,
                                                                 QString reportQuery) const {
    co_return co_await sendAndReadUtf8(
        PosService::dazUzaReportRequest(session, PosService::newComId(session), reportQuery),
        m_transport, &readReport);
}

QCoro::Task<std::optional<QList<PosHistoryDocument>>> PosReads::history(GlobalData session) const {
    co_return co_await sendAndRead(
        PosService::getHistoricoUltimos50Request(session, PosService::newComId(session)),
        m_transport, &readHistory);
}

// Sends no explicit version, unlike the two reads below that use the same request. With
// BlankReply::toReader, std::nullopt can only mean that sending gave no reply; a blank one ends as
// whatever readRows makes of it.
QCoro::Task<std::optional<QList<PosFieldMap>>> PosReads::wholeTicket(GlobalData session,
                                                                     QString ticket) const {
    co_return co_await sendAndRead(
        PosService::getTalaoCompletoRequest(session, PosService::newComId(session), ticket),
        m_transport, &readRows, BlankReply::toReader);
}

QCoro::Task<std::optional<PosHistoryTicket>> PosReads::historyTicket(GlobalData session,
                                                                     QString ticket) const {
    co_return co_await sendAndRead(
        PosService::getTalaoCompletoRequest(session, PosService::newComId(session), ticket,
                                            QStringLiteral("2.0")),
        m_transport, &readHistoryTicket);
}

// Sends exactly what historyTicket sends; only the reader differs. A change to the version or
// arguments of one does not carry over to the other.
QCoro::Task<std::optional<PosIssuedDocument>> PosReads::issuedDocument(GlobalData session,
                                                                       QString ticket) const {
    co_return co_await sendAndRead(
        PosService::getTalaoCompletoRequest(session, PosService::newComId(session), ticket,
                                            QStringLiteral("2.0")),
        m_transport, &readIssued);
}

// Yields std::nullopt in three cases: no reply, a blank reply, and a reply in which readVat found
// a fault.
QCoro::Task<std::optional<QList<PosIvaSummary>>> PosReads::vatSummary(GlobalData session,
                                                                      QString ticket) const {
    co_return co_await sendAndRead(
        PosService::getIvaResumoRequest(session, PosService::newComId(session), ticket),
        m_transport, &readVat);
}

QCoro::Task<std::optional<QList<ProdutoPos>>> PosReads::products(GlobalData session, QString entity,
                                                                 QString searchText) const {
    co_return co_await sendAndRead(PosService::searchProdutosRequest(
                                       session, PosService::newComId(session), entity, searchText),
                                   m_transport, &readArticles);
}

QCoro::Task<std::optional<QList<ProdutoPos>>> PosReads::stockProducts(GlobalData session,
                                                                      QString searchText) const {
    co_return co_await sendAndRead(
        PosService::searchProdutosRequest(session, PosService::newComId(session),
                                          QStringLiteral("0"), searchText),
        m_transport, &readStockProducts, BlankReply::toReader);
}

// A blank reply holds no fault to find, so it passes requireNoFault and is left to
// entitySearchRows and then to searched. It does not come back as std::nullopt.
QCoro::Task<std::optional<EntitySearchRows>> PosReads::entities(GlobalData session,
                                                                QString text) const {
    co_return co_await sendAndRead(
        PosService::searchEntitiesRequest(session, PosService::newComId(session), text),
        m_transport, &readEntitySearch, BlankReply::toReader);
}

QCoro::Task<std::optional<QList<PosEntitySearchResult>>> PosReads::suppliers(GlobalData session,
                                                                             QString text) const {
    co_return co_await sendAndReadUtf8(
        PosService::searchSuppliersRequest(session, PosService::newComId(session), text),
        m_transport, &readSuppliers);
}

QCoro::Task<std::optional<EntitySearchRows>> PosReads::entityDetail(GlobalData session,
                                                                    QString entity) const {
    co_return co_await sendAndRead(
        PosService::readEntityDetailRequest(session, PosService::newComId(session), entity),
        m_transport, &readEntityDetail);
}

QCoro::Task<std::optional<QList<ClassicDeliveryAddress>>> PosReads::classicDeliveryAddresses(
    GlobalData session, QString entity) const {
    co_return co_await sendAndRead(
        PosService::readEntityAddressesRequest(session, PosService::newComId(session), entity),
        m_transport, &readDeliveryAddresses);
}

// Shares its request with classicDeliveryAddresses but not its reader: the rows come from
// backOfficeRows, with no separate fault check before them.
QCoro::Task<std::optional<EntitySearchRows>> PosReads::deliveryAddresses(GlobalData session,
                                                                         QString entity) const {
    co_return co_await sendAndRead(
        PosService::readEntityAddressesRequest(session, PosService::newComId(session), entity),
        m_transport, &readBackOfficeRows);
}

// Differs from products in two ways, the order Reading and the handling of a blank reply: products
// answers it with std::nullopt, this read passes it to its reader.
QCoro::Task<std::optional<QList<ProdutoPos>>> PosReads::orderProducts(GlobalData session,
                                                                      QString entity,
                                                                      QString searchText) const {
    co_return co_await sendAndRead(PosService::searchProdutosRequest(
                                       session, PosService::newComId(session), entity, searchText),
                                   m_transport, &readOrderProducts, BlankReply::toReader);
}

// An absent state is handed to the builder as absent and is not turned into an empty string, so
// the two stay distinct up to that point.
QCoro::Task<std::optional<EntitySearchRows>> PosReads::vendorLookup(
    GlobalData session, QString action, QString query, bool includeVersion,
    std::optional<QString> state) const {
    co_return co_await sendAndRead(
        PosService::readVendorLookupRequest(session, PosService::newComId(session), action, query,
                                            includeVersion, state),
        m_transport, &readBackOfficeRows);
}

QCoro::Task<std::optional<PosDocumentEmailPayload>> PosReads::documentEmailPayload(
    GlobalData session, QString documentId, QString language) const {
    co_return co_await sendAndRead(
        PosService::getDocumentEmailPayloadRequest(session, PosService::newComId(session),
                                                   documentId, language),
        m_transport, &readEmailPayload);
}

QCoro::Task<std::optional<QStringList>> PosReads::entityEmails(GlobalData session,
                                                               QString entity) const {
    co_return co_await sendAndRead(
        PosService::readEntityDetailRequest(session, PosService::newComId(session), entity),
        m_transport, &readEmails);
}

// Uses the general entity search with the VAT number as its text. Its reader does not go through
// searched, and a blank reply gives std::nullopt, where entities would pass it on.
QCoro::Task<std::optional<QList<PosEntitySearchResult>>> PosReads::entitiesByVat(
    GlobalData session, QString vat) const {
    co_return co_await sendAndRead(
        PosService::searchEntitiesRequest(session, PosService::newComId(session), vat), m_transport,
        &readEntityVatNumbers);
}

QCoro::Task<std::optional<QStringList>> PosReads::documentEmails(GlobalData session,
                                                                 QString vat) const {
    co_return co_await sendAndRead(
        PosService::searchDocumentEmailsByVatRequest(session, PosService::newComId(session), vat),
        m_transport, &readEmails);
}

// The register reads take their builder from PosSxEntityService, but the identifier still comes
// from PosService::newComId, as for all other requests here.
QCoro::Task<std::optional<QList<PosFieldMap>>> PosReads::registerEntities(GlobalData session,
                                                                          QString text) const {
    co_return co_await sendAndRead(
        PosSxEntityService::searchEntitiesRequest(session, PosService::newComId(session), text),
        m_transport, &readRegisterSearch);
}

QCoro::Task<std::optional<QList<PosFieldMap>>> PosReads::registerEntity(GlobalData session,
                                                                        QString entity) const {
    co_return co_await sendAndRead(
        PosSxEntityService::readEntityDetailRequest(session, PosService::newComId(session), entity),
        m_transport, &readRegisterEntities);
}

QCoro::Task<std::optional<QList<PosFieldMap>>> PosReads::registerLookup(
    GlobalData session, QString kind, QString query, std::optional<QString> secondValue) const {
    co_return co_await sendAndRead(
        PosSxEntityService::readLookupRequest(session, PosService::newComId(session), kind, query,
                                              secondValue),
        m_transport, &readRegisterLookup);
}
