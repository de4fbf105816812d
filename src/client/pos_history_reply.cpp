#include "client/pos_history_reply.h"

#include "client/pos_field_lookup.h"
#include "client/pos_fiscal_parser.h"
#include "client/pos_soap_rows.h"

#include <QSet>

namespace {

const PosFieldNames kTicket = {u"Talao", u"Documento", u"Query"};
const PosFieldNames kType = {u"Tipo_Documento", u"TipoDocumento", u"Doc_Type", u"DocumentType"};
const PosFieldNames kSeries = {u"Serie",           u"Series",         u"Serial",
                               u"Serie_Documento", u"SerieDocumento", u"DocumentSerie",
                               u"DocumentSeries"};
const PosFieldNames kNumber = {
    u"Numero_Documento", u"NumeroDocumento", u"Number",         u"Numero",        u"Num_Documento",
    u"Documento_Numero", u"DocumentoNumero", u"DocumentNumber", u"InvoiceNumber", u"InvoiceNo"};
const PosFieldNames kDate = {u"Data_Talao", u"DataDocumento", u"Data", u"Date"};
const PosFieldNames kTotal = {u"Valor_Total", u"ValorTotal", u"Total", u"GrossTotal"};
const PosFieldNames kTable = {u"Mesa", u"Table"};

const PosFieldNames kLineNumber = {u"Numero_Linha", u"LineNumber"};
const PosFieldNames kDocumentLineNumber = {u"Numero_Linha_Documento", u"NumeroLinhaDocumento",
                                           u"LineDocumentNumber", u"DocumentLineNumber"};
const PosFieldNames kReference = {u"Referencia", u"Reference"};
const PosFieldNames kDescription = {u"Descricao", u"Description"};
const PosFieldNames kQuantity = {u"Quantidade", u"Quantity"};
const PosFieldNames kUnitValue = {u"Valor", u"Preco_Venda", u"UnitPrice"};
const PosFieldNames kLineTotal = {u"Valor_Linha_Total", u"Valor_Total", u"Total", u"CreditAmount"};
const PosFieldNames kTaxRate = {u"Taxa_Imposto", u"IVA", u"TaxPercentage"};
const PosFieldNames kFlavours = {u"Flavours", u"Flavor", u"Flavour"};
const PosFieldNames kLaw = {u"Lei", u"Law"};

QString first(const PosFieldLookup& row, const PosFieldNames& names) {
    return row.first(names).value_or(QString());
}

}  // namespace

QList<PosHistoryDocument> PosHistoryReply::documents(const QList<PosFieldMap>& rows) {
    QList<PosHistoryDocument> documents;
    QSet<QString> seen;
    for (const PosFieldMap& row : rows) {
        const PosFieldLookup fields(row);
        PosHistoryDocument document{.ticket = first(fields, kTicket),
                                    .documentType = first(fields, kType),
                                    .series = first(fields, kSeries),
                                    .number = first(fields, kNumber),
                                    .date = first(fields, kDate),
                                    .total = first(fields, kTotal),
                                    .table = first(fields, kTable)};
        if (document.ticket.isEmpty() && document.number.isEmpty() &&
            document.documentType.isEmpty() && document.total.isEmpty()) {
            continue;
        }
        const QString key = QStringList{document.ticket, document.documentType, document.series,
                                        document.number, document.date}
                                .join(u'|');
        if (seen.contains(key)) {
            continue;
        }
        seen.insert(key);
        document.customerName = PosFiscalParser::customerNameFromFields(row);
        document.customerVat = PosFiscalParser::customerVatFromFields(row);
        document.raw = row;
        documents.append(std::move(document));
    }
    return documents;
}

QList<LinhaPos> PosHistoryReply::lines(const QString& reply) {
    QList<LinhaPos> lines;
    for (const PosFieldMap& row : readPosSoapRows(reply)) {
        const PosFieldLookup fields(row);
        LinhaPos line{.numeroLinha = first(fields, kLineNumber),
                      .numeroLinhaDocumento = first(fields, kDocumentLineNumber),
                      .referencia = first(fields, kReference),
                      .descricao = first(fields, kDescription),
                      .quantidade = first(fields, kQuantity),
                      .valor = first(fields, kUnitValue),
                      .valorLinhaTotal = first(fields, kLineTotal),
                      .percentagemImposto = first(fields, kTaxRate),
                      .flavours = first(fields, kFlavours),
                      .lei = first(fields, kLaw)};
        if (line.referencia.isEmpty() && line.descricao.isEmpty() && line.quantidade.isEmpty()) {
            continue;
        }
        lines.append(std::move(line));
    }
    return lines;
}
