/*
 * Chooses the columns of a report's table by the report's id and reads the text of each cell out
 * of a report row. forReport pairs each heading, taken from the given texts, with a width weight
 * and one of the key lists below. valueFor later walks such a list against a row's fields, so the
 * order of names in a list is their order of preference. share turns the weights into whole
 * numbers, which the sheet's delegate adds up to divide the width.
 */
#include "backoffice/report_column.h"

#include <cmath>

using namespace Qt::StringLiterals;

const QStringList ReportFieldKeys::document = {u"Descricao_Tipo_Documento"_s, u"Descricao"_s,
                                               u"Descrição"_s, u"Tipo_Documento"_s, u"Documento"_s};
const QStringList ReportFieldKeys::payment = {
    u"Descricao_Tipo_Pagamento"_s, u"Descricao_Pagamento"_s, u"TP"_s,
    u"Tipo_Pagamento"_s,           u"TipoPagamento"_s,       u"Payment_Type"_s};
const QStringList ReportFieldKeys::category = {u"Categoria"_s, u"Grupo"_s, u"Familia"_s};
const QStringList ReportFieldKeys::quantity = {u"Qtd"_s, u"Qtd."_s, u"Quantidade"_s};
const QStringList ReportFieldKeys::description = {u"Descricao_Produto"_s, u"Descricao_Artigo"_s,
                                                  u"Descricao"_s, u"Descrição"_s};
const QStringList ReportFieldKeys::reference = {u"Referencia"_s, u"Referência"_s};
const QStringList ReportFieldKeys::total = {u"Total"_s, u"Valor_Total"_s};

// Rounded rather than cut off, so that a product a hair under a whole number does not lose a part:
// 1.3 gives 13.
int ReportColumn::share() const {
    return int(std::lround(weight * 10));
}

QList<ReportColumn> ReportColumn::forReport(const QString& id, const PosText& texts) {
    const auto column = [&texts](const QString& key, double weight, const QStringList& keys) {
        return ReportColumn{texts.ui(key), weight, keys};
    };
    if (id == u"2") {
        return {column(u"documentType"_s, 3, ReportFieldKeys::document),
                column(u"payment"_s, 2, ReportFieldKeys::payment),
                column(u"total"_s, 1.3, ReportFieldKeys::total)};
    }
    if (id == u"3") {
        return {column(u"documentType"_s, 2.4, ReportFieldKeys::document),
                column(u"category"_s, 2.2, ReportFieldKeys::category),
                column(u"total"_s, 1.2, ReportFieldKeys::total)};
    }
    if (id == u"4") {
        return {column(u"quantityShort"_s, 1.1, ReportFieldKeys::quantity),
                column(u"description"_s, 2.3, ReportFieldKeys::description),
                column(u"reference"_s, 1.7, ReportFieldKeys::reference),
                column(u"total"_s, 1.2, ReportFieldKeys::total)};
    }
    return {column(u"documentType"_s, 3, ReportFieldKeys::document),
            column(u"total"_s, 1.3, ReportFieldKeys::total)};
}

// Both ways of matching are tried for one key before the next, so an earlier name in another case
// beats a later exact one: for the total keys, "total" = "5" wins over "Valor_Total" = "7".
QString ReportColumn::valueFor(const PosReportRow& row, const QStringList& keys) {
    const PosFieldMap& fields = row.values();
    for (const QString& key : keys) {
        if (const std::optional<QString> exact = fields.value(key);
            exact && !exact->trimmed().isEmpty()) {
            return clean(*exact);
        }
        for (const PosFieldMap::Field& field : fields) {
            if (field.name.compare(key, Qt::CaseInsensitive) == 0 &&
                !field.value.trimmed().isEmpty()) {
                return clean(field.value);
            }
        }
    }
    return {};
}

QString ReportColumn::clean(const QString& text) {
    return text.simplified();
}
