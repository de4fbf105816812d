#pragma once

#include "client/pos_close_attempt_store.h"
#include "client/pos_customer_record.h"
#include "client/pos_document_close.h"
#include "client/pos_invoice_payment_part.h"
#include "client/pos_line_change.h"
#include "client/pos_partial_close_ack.h"
#include "client/pos_partial_close_contract.h"
#include "client/pos_request.h"
#include "client/pos_stock_entry.h"
#include "settings/global_data.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// The back-office actions of the Mob operation, one static operation each,
// and what every one of them shares: the request identifier, the escape of
// the indented envelope, the table rule and the session's endpoint.
class PosService {
  public:
    // A new request identifier: the session key's tail (its last 12 ASCII
    // letters and digits, "0" when it has none), the local date and time to
    // the second, the microseconds within it (6 digits) and the process-wide
    // request counter (3 digits, 001 first, 000 after 999).
    static QString newComId(const GlobalData& session);

    // The pretty escape: & < > " ' as entities.
    static QString _xml(const QString& text);

    // A table or command number as typed, in canonical decimal (0 to 999999);
    // a FormatException for anything else.
    static QString _formatMesa(const QString& text);

    // The session's endpoint override as a service endpoint, or none when it
    // has none or it is unusable (the configured server is used then).
    static std::optional<QUrl> _apiOverride(const GlobalData& session);

    // Sales actions. Each xxxRequest builds the whole request with the given
    // identifier; the action of the same name builds it with a new identifier
    // and posts it once. A table that _formatMesa refuses, or a document that
    // needs a customer VAT number it lacks, fails before anything is sent.

    static PosRequest getMesasAbertasRequest(const GlobalData& session, const QString& comId);
    static QCoro::Task<std::optional<QString>> getMesasAbertas(GlobalData session);

    static PosRequest dazUzaTablesRequest(const GlobalData& session, const QString& comId);
    static QCoro::Task<std::optional<QString>> dazUzaTables(GlobalData session);

    static PosRequest getMesaLinhasRequest(const GlobalData& session, const QString& comId,
                                           const QString& table);
    static QCoro::Task<std::optional<QString>> getMesaLinhas(GlobalData session, QString table);

    static PosRequest getMesaTalaoRequest(const GlobalData& session, const QString& comId,
                                          const QString& table, bool isCommand);
    static QCoro::Task<std::optional<QString>> getMesaTalao(GlobalData session, QString table,
                                                            bool isCommand);

    static PosRequest getTalaoCompletoRequest(const GlobalData& session, const QString& comId,
                                              const QString& ticket,
                                              const QString& version = QStringLiteral("1.0"));
    static QCoro::Task<std::optional<QString>> getTalaoCompleto(
        GlobalData session, QString ticket, QString version = QStringLiteral("1.0"));

    static PosRequest dazUzaConfigRequest(const GlobalData& session, const QString& comId);
    static QCoro::Task<std::optional<QString>> dazUzaConfig(GlobalData session);

    static PosRequest getHistoricoUltimos50Request(const GlobalData& session, const QString& comId);
    static QCoro::Task<std::optional<QString>> getHistoricoUltimos50(GlobalData session);

    static PosRequest dazUzaReportRequest(const GlobalData& session, const QString& comId,
                                          const QString& reportQuery);
    static QCoro::Task<std::optional<QString>> dazUzaReport(GlobalData session,
                                                            QString reportQuery);

    static PosRequest getIvaResumoRequest(const GlobalData& session, const QString& comId,
                                          const QString& ticket);
    static QCoro::Task<std::optional<QString>> getIvaResumo(GlobalData session, QString ticket);

    static PosRequest posVatRequest(const GlobalData& session, const QString& comId,
                                    const QString& table, const QString& vatNumber);
    static QCoro::Task<std::optional<QString>> posVat(GlobalData session, QString table,
                                                      QString vatNumber);

    static PosRequest searchProdutosRequest(const GlobalData& session, const QString& comId,
                                            const QString& entity, const QString& searchText);
    static QCoro::Task<std::optional<QString>> searchProdutos(GlobalData session, QString entity,
                                                              QString searchText);

    static PosRequest addTalaoPaymentPOSRequest(const GlobalData& session, const QString& comId,
                                                const PosInvoicePaymentPart& part,
                                                const QString& ticket);
    static QCoro::Task<std::optional<QString>> addTalaoPaymentPOS(GlobalData session,
                                                                  PosInvoicePaymentPart part,
                                                                  QString ticket);

    static PosRequest clearTalaoPaymentsPOSRequest(const GlobalData& session, const QString& comId,
                                                   const QString& ticket);
    static QCoro::Task<std::optional<QString>> clearTalaoPaymentsPOS(GlobalData session,
                                                                     QString ticket);

    static PosRequest insertPOSRequest(const GlobalData& session, const QString& comId,
                                       const PosLineChange& change);
    static QCoro::Task<std::optional<QString>> insertPOS(GlobalData session, PosLineChange change);

    // Waits up to 120 seconds; a lost reply may still have closed the ticket,
    // so it is never repeated here.
    static PosRequest closePOSRequest(const GlobalData& session, const QString& comId,
                                      const PosDocumentClose& close);
    static QCoro::Task<std::optional<QString>> closePOS(GlobalData session, PosDocumentClose close);

    // Back-office actions. Every value is trimmed; quantities and prices go
    // with a decimal point.

    // One line of a customer order.
    struct OrderLine {
        QString address{};
        QString discount{};
        QString entity{};
        QString price{};
        QString product{};
        QString quantity{};
        QString unit{};  // "Un" when blank
    };

    static PosRequest readEntityAddressesRequest(const GlobalData& session, const QString& comId,
                                                 const QString& entity);
    static QCoro::Task<std::optional<QString>> readEntityAddresses(GlobalData session,
                                                                   QString entity);

    static PosRequest searchEntitiesRequest(const GlobalData& session, const QString& comId,
                                            const QString& text);
    static QCoro::Task<std::optional<QString>> searchEntities(GlobalData session, QString text);

    static PosRequest searchSuppliersRequest(const GlobalData& session, const QString& comId,
                                             const QString& text);
    static QCoro::Task<std::optional<QString>> searchSuppliers(GlobalData session, QString text);

    static PosRequest readEntityDetailRequest(const GlobalData& session, const QString& comId,
                                              const QString& entity);
    static QCoro::Task<std::optional<QString>> readEntityDetail(GlobalData session, QString entity);

    // The reference lists of the customer form ("ReadCountry", "ReadCity", ...);
    // a state narrows a city search.
    static PosRequest readVendorLookupRequest(const GlobalData& session, const QString& comId,
                                              const QString& action, const QString& query,
                                              bool includeVersion = true,
                                              const std::optional<QString>& state = std::nullopt);
    static QCoro::Task<std::optional<QString>> readVendorLookup(
        GlobalData session, QString action, QString query, bool includeVersion = true,
        std::optional<QString> state = std::nullopt);

    // The mail data of a document; the id must be the positive numeric internal
    // id (an ArgumentError otherwise). A blank language is the session's.
    static PosRequest getDocumentEmailPayloadRequest(const GlobalData& session,
                                                     const QString& comId,
                                                     const QString& documentId,
                                                     const QString& language);
    static QCoro::Task<std::optional<QString>> getDocumentEmailPayload(GlobalData session,
                                                                       QString documentId,
                                                                       QString language);

    static PosRequest searchDocumentEmailsByVatRequest(const GlobalData& session,
                                                       const QString& comId,
                                                       const QString& vatNumber);
    static QCoro::Task<std::optional<QString>> searchDocumentEmailsByVat(GlobalData session,
                                                                         QString vatNumber);

    static PosRequest saveStockRequest(const GlobalData& session, const QString& comId,
                                       const PosStockEntry& entry);
    static QCoro::Task<std::optional<QString>> saveStock(GlobalData session, PosStockEntry entry);

    static PosRequest saveRequestRequest(const GlobalData& session, const QString& comId,
                                         const OrderLine& line);
    static QCoro::Task<std::optional<QString>> saveRequest(GlobalData session, OrderLine line);

    static PosRequest closeRequestRequest(const GlobalData& session, const QString& comId,
                                          const QString& address, const QString& entity);
    static QCoro::Task<std::optional<QString>> closeRequest(GlobalData session, QString address,
                                                            QString entity);

    static PosRequest saveEntityRequest(const GlobalData& session, const QString& comId,
                                        const PosCustomerRecord& customer);
    static QCoro::Task<std::optional<QString>> saveEntity(GlobalData session,
                                                          PosCustomerRecord customer);

    // A document for some lines of a table's ticket, sent through the
    // close-attempt store and waiting up to 120 seconds: the same request
    // (envelope and attempt text) goes again with the same ComId, a different
    // one for the ticket is refused while the outcome is open. A refused
    // document type or table fails before anything is stored or sent.
    static QCoro::Task<std::optional<PosPartialCloseAck>> partialClosePOS(
        GlobalData session, QString attemptText, PosPartialCloseContract::Document close,
        PosCloseAttemptStore store = PosCloseAttemptStore(),
        std::shared_ptr<const SoapTransport> transport = SoapTransport::standard());
};
