#pragma once

#include "client/classic_delivery_address.h"
#include "client/entity_search_rows.h"
#include "client/pos_document_email_payload.h"
#include "client/pos_entity_search_result.h"
#include "client/pos_field_map.h"
#include "client/pos_history_document.h"
#include "client/pos_history_ticket.h"
#include "client/pos_issued_document.h"
#include "client/pos_iva_summary.h"
#include "client/pos_report_row.h"
#include "client/produto_pos.h"
#include "client/soap_transport.h"
#include "settings/global_data.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The reads the screens call: each sends one action of PosService (built by
// its xxxRequest with a new identifier) and reads the reply with the reader
// that goes with it, yielding the records, or nothing when no usable reply
// came. A blank reply is as good as none, there being nothing in it to read,
// unless the read says it is handed to its reader (whose screen finds it
// unreadable). What the reader refuses (a SOAP fault, an unreadable reply)
// fails the task with the reader's error; a refused table fails it before
// anything is sent. A search finds nothing only in the service's own answer:
// one whose reading is empty fails unless it is a SOAP envelope without a
// fault (PosReplyCheck::requireAnswer), so that no screen takes a web
// server's page, or a refusal, for "no such record".
class PosReads {
  public:
    explicit PosReads(std::shared_ptr<const SoapTransport> transport = SoapTransport::standard());

    // Sales. Each reads with ClassicPosRepository::rows unless it says otherwise.

    // getMesasAbertas (POS.Get 0.1, every table).
    QCoro::Task<std::optional<QList<PosFieldMap>>> openTables(GlobalData session) const;
    // dazUzaTables (POS.Tables).
    QCoro::Task<std::optional<QList<PosFieldMap>>> tables(GlobalData session) const;
    // getMesaLinhas (POS.Lines).
    QCoro::Task<std::optional<QList<PosFieldMap>>> ticketLines(GlobalData session,
                                                               QString table) const;
    // getMesaTalao (POS.Get 0.1, or 0.3 for a command, of one table).
    QCoro::Task<std::optional<QList<PosFieldMap>>> tableTickets(GlobalData session, QString table,
                                                                bool isCommand) const;
    // dazUzaConfig (POS.Config).
    QCoro::Task<std::optional<QList<PosFieldMap>>> terminalConfig(GlobalData session) const;
    // getTalaoCompleto (POS.Get 1.0), one ticket whole. A blank reply is handed to the reader.
    QCoro::Task<std::optional<QList<PosFieldMap>>> wholeTicket(GlobalData session,
                                                               QString ticket) const;
    // getTalaoCompleto (POS.Get 2.0), the document issued under the ticket,
    // read with PosFiscalParser::issuedDocument.
    QCoro::Task<std::optional<PosIssuedDocument>> issuedDocument(GlobalData session,
                                                                 QString ticket) const;
    // getIvaResumo (Pos.IVA), read with PosIvaParser::parse. A summary the
    // server refused (a SOAP fault) is as good as none.
    QCoro::Task<std::optional<QList<PosIvaSummary>>> vatSummary(GlobalData session,
                                                                QString ticket) const;
    // searchProdutos (POS.ReadProduct), the articles of the sales terminal's
    // search (PosProductReader::Reading::articles). A search.
    QCoro::Task<std::optional<QList<ProdutoPos>>> products(GlobalData session, QString entity,
                                                           QString searchText) const;

    // Back office.

    // dazUzaReport (Pos.Report), read with PosReportRow::parseRows from the
    // reply's UTF-8 as it came.
    QCoro::Task<std::optional<QList<PosReportRow>>> report(GlobalData session,
                                                           QString reportQuery) const;
    // getHistoricoUltimos50 (POS.Get 0.2), read with PosHistoryReply::documents.
    QCoro::Task<std::optional<QList<PosHistoryDocument>>> history(GlobalData session) const;
    // getTalaoCompleto (POS.Get 2.0) of a document the history reopens, read
    // with PosHistoryReply::ticket.
    QCoro::Task<std::optional<PosHistoryTicket>> historyTicket(GlobalData session,
                                                               QString ticket) const;
    // searchProdutos (POS.ReadProduct) of the stock screen, for entity "0"
    // (PosProductReader::Reading::stock). A blank reply is handed to the
    // reader. A search.
    QCoro::Task<std::optional<QList<ProdutoPos>>> stockProducts(GlobalData session,
                                                                QString searchText) const;

    // searchSuppliers (ReadSupplier), read with supplierSearchResults. A search.
    QCoro::Task<std::optional<QList<PosEntitySearchResult>>> suppliers(GlobalData session,
                                                                       QString text) const;

    // The salesperson's, read with entitySearchRows.

    // searchEntities (ReadEntity 2.0). A blank reply is handed to the reader, and a
    // fault fails the read. A search.
    QCoro::Task<std::optional<EntitySearchRows>> entities(GlobalData session, QString text) const;
    // readEntityDetail (ReadEntity 1.0) of a chosen customer. A reply that
    // PosReplyCheck::salesperson finds failed fails the read.
    QCoro::Task<std::optional<EntitySearchRows>> entityDetail(GlobalData session,
                                                              QString entity) const;

    // readEntityAddresses (ReadAddress), the delivery addresses of the
    // sales terminal's customer, read with parseDeliveryAddresses once the
    // reply is known to hold no SOAP fault.
    QCoro::Task<std::optional<QList<ClassicDeliveryAddress>>> classicDeliveryAddresses(
        GlobalData session, QString entity) const;

    // The salesperson's, read with backOfficeRows.

    // readEntityAddresses (ReadAddress), the delivery addresses of a customer.
    QCoro::Task<std::optional<EntitySearchRows>> deliveryAddresses(GlobalData session,
                                                                   QString entity) const;
    // searchProdutos (POS.ReadProduct), the products of a customer's order
    // (PosProductReader::Reading::order). A blank reply is handed to the
    // reader. A search.
    QCoro::Task<std::optional<QList<ProdutoPos>>> orderProducts(GlobalData session, QString entity,
                                                                QString searchText) const;
    // readVendorLookup: a reference list of the customer form.
    QCoro::Task<std::optional<EntitySearchRows>> vendorLookup(GlobalData session, QString action,
                                                              QString query, bool includeVersion,
                                                              std::optional<QString> state) const;

    // The mail of a document.

    // getDocumentEmailPayload (ReadDocumentEmailPayload), read with
    // PosDocumentEmailPayload::fromSoapResponse, which raises what the server
    // said and what the reply lacks.
    QCoro::Task<std::optional<PosDocumentEmailPayload>> documentEmailPayload(
        GlobalData session, QString documentId, QString language) const;
    // readEntityDetail (ReadEntity 1.0), the addresses of a customer's
    // record, read with emailsFromXmlResponse.
    QCoro::Task<std::optional<QStringList>> entityEmails(GlobalData session, QString entity) const;
    // searchEntities (ReadEntity 2.0), the customers a VAT number finds, by
    // code and VAT number, read with entityVatNumbers.
    QCoro::Task<std::optional<QList<PosEntitySearchResult>>> entitiesByVat(GlobalData session,
                                                                           QString vat) const;
    // searchDocumentEmailsByVat (POS.Email.Candidates), the addresses of the
    // server's documents for a VAT number, read with emailsFromXmlResponse.
    QCoro::Task<std::optional<QStringList>> documentEmails(GlobalData session, QString vat) const;

    // The entity register over SX, read with entityRegisterRows.

    // searchEntities (Soap_Sx.Ver_Entidades), rows without a code left out;
    // a fault fails the read. A search.
    QCoro::Task<std::optional<QList<PosFieldMap>>> registerEntities(GlobalData session,
                                                                    QString text) const;
    // readEntityDetail (Soap_Sx.Ver_Entidade_Completa_a_0), rows without a code left out.
    QCoro::Task<std::optional<QList<PosFieldMap>>> registerEntity(GlobalData session,
                                                                  QString entity) const;
    // readLookup: a reference list of the entity form, every row kept.
    QCoro::Task<std::optional<QList<PosFieldMap>>> registerLookup(
        GlobalData session, QString kind, QString query,
        std::optional<QString> secondValue = std::nullopt) const;

  private:
    std::shared_ptr<const SoapTransport> m_transport;
};
