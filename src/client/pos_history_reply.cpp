/*
 * Reads the two kinds of reply the history needs, a document list and one full ticket, from the
 * rows of readPosSoapRows. The list path builds a PosHistoryDocument per row, drops the rows that
 * identify nothing and folds repeats. The ticket path hands the same reply text to three readers,
 * each taking its own part: the lines here, the fiscal data and the VAT rows in their parsers.
 */
#include "client/pos_history_reply.h"

#include "client/pos_field_lookup.h"
#include "client/pos_fiscal_parser.h"
#include "client/pos_iva_parser.h"
#include "client/pos_soap_rows.h"

#include <QSet>

namespace {

const PosFieldNames kLineNumber = {u"Numero_Linha", u"LineNumber"};
const PosFieldNames kDocumentLineNumber = {u"Numero_Linha_Documento", u"NumeroLinhaDocumento",
                                           u"LineDocumentNumber", u"DocumentLineNumber"};
const PosFieldNames kReference = {u"Referencia", u"Reference"};
const PosFieldNames kDescription = {u"Descricao", u"Description"};
const PosFieldNames kQuantity = {u"Quantidade", u"Quantity"};
const PosFieldNames kUnitValue = {u"Valor", u"Preco_Venda", u"UnitPrice"};
// The line's own total comes first, so a row that has both Valor_Linha_Total and Valor_Total
// yields the former.
const PosFieldNames kLineTotal = {u"Valor_Linha_Total", u"Valor_Total", u"Total", u"CreditAmount"};
const PosFieldNames kTaxRate = {u"Taxa_Imposto", u"IVA", u"TaxPercentage"};
const PosFieldNames kFlavours = {u"Flavours", u"Flavor", u"Flavour"};
const PosFieldNames kLaw = {u"Lei", u"Law"};

QString first(const PosFieldLookup& row, const PosFieldNames& names) {
    return row.first(names).value_or(QString());
}

QList<LinhaPos> linesOf(const QString& reply) {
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
        // One of the three is enough to keep a row, so a line with just a quantity stays.
        // PosFiscalParser::lines asks for more: a quantity together with a reference or
        // description.
        if (line.referencia.isEmpty() && line.descricao.isEmpty() && line.quantidade.isEmpty()) {
            continue;
        }
        lines.append(std::move(line));
    }
    return lines;
}

}  // namespace

QList<PosHistoryDocument> PosHistoryReply::documents(const QString& reply) {
    QList<PosHistoryDocument> documents;
    QSet<QString> seen;
    for (const PosFieldMap& row : readPosSoapRows(reply)) {
        PosHistoryDocument document = PosHistoryDocument::fromRow(row);
        // Series, date or customer alone do not save a row.
        if (document.ticket.isEmpty() && document.number.isEmpty() &&
            document.documentType.isEmpty() && document.total.isEmpty()) {
            continue;
        }
        // Empty parts keep their place between the bars, as in "345|FS||12|", so a value cannot
        // slip into its neighbour's position. The total is not part of the key: rows that differ
        // just there count as one document. The key has to be built before the document is moved
        // into the list.
        const QString key = QStringList{document.ticket, document.documentType, document.series,
                                        document.number, document.date}
                                .join(u'|');
        if (seen.contains(key)) {
            continue;
        }
        seen.insert(key);
        documents.append(std::move(document));
    }
    return documents;
}

PosHistoryTicket PosHistoryReply::ticket(const QString& reply) {
    // Initializers run in order, so a reply whose rows cannot be read raises here, before the
    // other two parsers start.
    return {.lines = linesOf(reply),
            .fiscal = PosFiscalParser::parse(reply),
            .vatRows = PosIvaParser::parse(reply)};
}
