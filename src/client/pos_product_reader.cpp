#include "client/pos_product_reader.h"

#include "client/pos_soap_rows.h"

#include <utility>

namespace {

QString textOf(const PosFieldMap& row, QStringView name) {
    return row.value(name).value_or(QString());
}

// Taken by value: the fresh text of a field is changed in place.
QString withBlanks(QString text) {
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    return std::move(text).trimmed();
}

}  // namespace

QList<ProdutoPos> parseProdutosFromXml(const QString& reply) {
    QList<ProdutoPos> produtos;
    for (const PosFieldMap& row : readPosSoapRows(reply)) {
        const QString referencia = withBlanks(textOf(row, u"Referencia"));
        const QString descricao = withBlanks(textOf(row, u"Descricao"));
        if (referencia.isEmpty() && descricao.isEmpty()) {
            continue;
        }
        produtos.append(ProdutoPos{
            .referencia = referencia,
            .descricao = descricao,
            .precoVenda = textOf(row, u"Preco_Venda").trimmed(),
            .unidade = textOf(row, u"Unidade").trimmed(),
            .stock = textOf(row, u"Stock"),
            .servico = textOf(row, u"Servico"),
            .existencias = textOf(row, u"Existencias"),
        });
    }
    return produtos;
}
