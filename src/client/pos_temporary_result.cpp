/*
 * Keeps the reply rows and derives one LinhaPos from each, in the same order, so that an index
 * means the same line in rows() and lines().
 */
#include "client/pos_temporary_result.h"

namespace {

LinhaPos linhaOf(const PosFieldMap& row) {
    // The fallback replaces an absent field only, which is why numeric fields name "0" explicitly.
    const auto text = [&row](QStringView name, const QString& missing = QString()) {
        return row.value(name).value_or(missing);
    };
    const QString zero = QStringLiteral("0");
    return LinhaPos{.numeroLinha = text(u"Numero_Linha"),
                    .numeroLinhaDocumento = text(u"Numero_Linha_Documento"),
                    .referencia = text(u"Referencia"),
                    .descricao = text(u"Descricao"),
                    .quantidade = text(u"Quantidade", zero),
                    .valor = text(u"Valor", zero),
                    .valorLinhaTotal = text(u"Valor_Linha_Total", zero),
                    .percentagemImposto = text(u"Percentagem_Imposto"),
                    .flavours = text(u"Flavours"),
                    .lei = text(u"Lei")};
}

}  // namespace

PosTemporaryResult::PosTemporaryResult(QString operation, QList<PosFieldMap> rows)
    : m_operation(std::move(operation)), m_rows(std::move(rows)) {
    m_lines.reserve(m_rows.size());
    // Must read m_rows: the parameter was already moved from in the initialiser list.
    for (const PosFieldMap& row : m_rows) {
        m_lines.append(linhaOf(row));
    }
}
