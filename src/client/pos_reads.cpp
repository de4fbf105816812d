#include "client/pos_reads.h"

#include "client/back_office_rows.h"
#include "client/classic_pos_repository.h"
#include "client/delivery_addresses.h"
#include "client/entity_register_rows.h"
#include "client/pos_fiscal_parser.h"
#include "client/pos_iva_parser.h"
#include "client/pos_product_reader.h"
#include "client/pos_reply_check.h"
#include "client/pos_service.h"
#include "client/pos_soap_rows.h"
#include "client/pos_sx_entity_service.h"

#include <utility>

namespace {

// What a blank reply is: as good as none, there being nothing in it to read,
// or a reply that cannot be read, for a search that tells it from no rows.
enum class BlankReply { none, unreadable };

// Sends the built request and reads its reply, keeping the transport for as long as it posts.
template <typename Records>
QCoro::Task<std::optional<Records>> sendAndRead(PosRequest request,
                                                std::shared_ptr<const SoapTransport> transport,
                                                Records (*reader)(const QString&),
                                                BlankReply blank = BlankReply::none) {
    QCoro::Task<std::optional<QString>> sending = PosRequest::send(std::move(request), *transport);
    const std::optional<QString> reply = co_await sending;
    if (!reply || (blank == BlankReply::none && QStringView(*reply).trimmed().isEmpty())) {
        co_return std::nullopt;
    }
    co_return reader(*reply);
}

QList<PosFieldMap> readRows(const QString& reply) {
    return ClassicPosRepository::rows(reply);
}

QList<PosFieldMap> readHistory(const QString& reply) {
    return readPosSoapRows(reply);
}

PosIssuedDocument readIssued(const QString& reply) {
    return PosFiscalParser::issuedDocument(reply);
}

QList<PosIvaSummary> readVat(const QString& reply) {
    return PosIvaParser::parse(reply);
}

QList<ProdutoPos> readProducts(const QString& reply) {
    return parseProdutosFromXml(reply);
}

EntitySearchRows readEntityRows(const QString& reply) {
    return entitySearchRows(reply);
}

// A search that a fault answered found nothing: it failed, and must not read as no such entity.
EntitySearchRows readEntitySearch(const QString& reply) {
    PosReplyCheck::requireNoFault(reply);
    return entitySearchRows(reply);
}

QList<ClassicDeliveryAddress> readDeliveryAddresses(const QString& reply) {
    PosReplyCheck::requireNoFault(reply);
    return parseDeliveryAddresses(reply);
}

EntitySearchRows readBackOfficeRows(const QString& reply) {
    return backOfficeRows(reply);
}

QList<PosFieldMap> readRegisterEntities(const QString& reply) {
    return entityRegisterRows(reply, true);
}

QList<PosFieldMap> readRegisterSearch(const QString& reply) {
    PosReplyCheck::requireNoFault(reply);
    return entityRegisterRows(reply, true);
}

QList<PosFieldMap> readRegisterLookup(const QString& reply) {
    return entityRegisterRows(reply, false);
}

}  // namespace

PosReads::PosReads(std::shared_ptr<const SoapTransport> transport)
    : m_transport(std::move(transport)) {}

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

QCoro::Task<std::optional<QList<PosFieldMap>>> PosReads::report(GlobalData session,
                                                                QString reportQuery) const {
    co_return co_await sendAndRead(
        PosService::dazUzaReportRequest(session, PosService::newComId(session), reportQuery),
        m_transport, &readRows);
}

QCoro::Task<std::optional<QList<PosFieldMap>>> PosReads::history(GlobalData session) const {
    co_return co_await sendAndRead(
        PosService::getHistoricoUltimos50Request(session, PosService::newComId(session)),
        m_transport, &readHistory);
}

QCoro::Task<std::optional<QList<PosFieldMap>>> PosReads::wholeTicket(GlobalData session,
                                                                     QString ticket) const {
    co_return co_await sendAndRead(
        PosService::getTalaoCompletoRequest(session, PosService::newComId(session), ticket),
        m_transport, &readRows, BlankReply::unreadable);
}

QCoro::Task<std::optional<PosIssuedDocument>> PosReads::issuedDocument(GlobalData session,
                                                                       QString ticket) const {
    co_return co_await sendAndRead(
        PosService::getTalaoCompletoRequest(session, PosService::newComId(session), ticket,
                                            QStringLiteral("2.0")),
        m_transport, &readIssued);
}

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
                                   m_transport, &readProducts);
}

QCoro::Task<std::optional<QList<PosFieldMap>>> PosReads::documentEmailPayload(
    GlobalData session, QString documentId, QString language) const {
    co_return co_await sendAndRead(
        PosService::getDocumentEmailPayloadRequest(session, PosService::newComId(session),
                                                   documentId, language),
        m_transport, &readRows);
}

QCoro::Task<std::optional<EntitySearchRows>> PosReads::entities(GlobalData session,
                                                                QString text) const {
    co_return co_await sendAndRead(
        PosService::searchEntitiesRequest(session, PosService::newComId(session), text),
        m_transport, &readEntitySearch, BlankReply::unreadable);
}

QCoro::Task<std::optional<EntitySearchRows>> PosReads::suppliers(GlobalData session,
                                                                 QString text) const {
    co_return co_await sendAndRead(
        PosService::searchSuppliersRequest(session, PosService::newComId(session), text),
        m_transport, &readEntityRows);
}

QCoro::Task<std::optional<EntitySearchRows>> PosReads::entityDetail(GlobalData session,
                                                                    QString entity) const {
    co_return co_await sendAndRead(
        PosService::readEntityDetailRequest(session, PosService::newComId(session), entity),
        m_transport, &readEntityRows);
}

QCoro::Task<std::optional<EntitySearchRows>> PosReads::entityAddresses(GlobalData session,
                                                                       QString entity) const {
    co_return co_await sendAndRead(
        PosService::readEntityAddressesRequest(session, PosService::newComId(session), entity),
        m_transport, &readEntityRows);
}

QCoro::Task<std::optional<QList<ClassicDeliveryAddress>>> PosReads::classicDeliveryAddresses(
    GlobalData session, QString entity) const {
    co_return co_await sendAndRead(
        PosService::readEntityAddressesRequest(session, PosService::newComId(session), entity),
        m_transport, &readDeliveryAddresses);
}

QCoro::Task<std::optional<EntitySearchRows>> PosReads::deliveryAddresses(GlobalData session,
                                                                         QString entity) const {
    co_return co_await sendAndRead(
        PosService::readEntityAddressesRequest(session, PosService::newComId(session), entity),
        m_transport, &readBackOfficeRows);
}

QCoro::Task<std::optional<EntitySearchRows>> PosReads::orderProducts(GlobalData session,
                                                                     QString entity,
                                                                     QString searchText) const {
    co_return co_await sendAndRead(PosService::searchProdutosRequest(
                                       session, PosService::newComId(session), entity, searchText),
                                   m_transport, &readBackOfficeRows, BlankReply::unreadable);
}

QCoro::Task<std::optional<EntitySearchRows>> PosReads::vendorLookup(
    GlobalData session, QString action, QString query, bool includeVersion,
    std::optional<QString> state) const {
    co_return co_await sendAndRead(
        PosService::readVendorLookupRequest(session, PosService::newComId(session), action, query,
                                            includeVersion, state),
        m_transport, &readBackOfficeRows);
}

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
