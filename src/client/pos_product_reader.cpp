#include "client/pos_product_reader.h"

#include "client/pos_soap_rows.h"
#include "foundation/xml_tree.h"

#include <optional>
#include <string_view>
#include <utility>

namespace {

// Taken by value: the fresh text of a field is changed in place.
QString withBlanks(QString text) {
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    return std::move(text).trimmed();
}

QString trimmed(QString text) {
    return std::move(text).trimmed();
}

QString asIs(QString text) {
    return text;
}

// One field of every row, as the article keeps it. A unit or a flag comes
// row after row the same, so the text made for the row before is shared
// while the reply's bytes repeat.
class ProductField {
  public:
    using Shape = QString (*)(QString);

    ProductField(std::string_view name, Shape shape) : m_name(name), m_shape(shape) {}

    QString of(const PosFieldMap& row) {
        const std::optional<std::string_view> utf8 = row.valueUtf8(m_name, m_place);
        if (!utf8) {
            return m_shape(QString());
        }
        if (!m_last || *m_last != *utf8) {
            m_last = utf8;
            m_text = m_shape(utf8ToQString(*utf8));
        }
        return m_text;
    }

  private:
    std::string_view m_name;
    Shape m_shape;
    qsizetype m_place = 0;
    std::optional<std::string_view> m_last;
    QString m_text;
};

}  // namespace

QList<ProdutoPos> parseProdutosFromXml(const QString& reply) {
    const QList<PosFieldMap> rows = readPosSoapRows(reply);
    ProductField referencia("Referencia", withBlanks);
    ProductField descricao("Descricao", withBlanks);
    ProductField precoVenda("Preco_Venda", trimmed);
    ProductField unidade("Unidade", trimmed);
    ProductField stock("Stock", asIs);
    ProductField servico("Servico", asIs);
    ProductField existencias("Existencias", asIs);
    QList<ProdutoPos> produtos;
    produtos.reserve(rows.size());
    for (const PosFieldMap& row : rows) {
        QString code = referencia.of(row);
        QString name = descricao.of(row);
        if (code.isEmpty() && name.isEmpty()) {
            continue;
        }
        produtos.append(ProdutoPos{
            .referencia = std::move(code),
            .descricao = std::move(name),
            .precoVenda = precoVenda.of(row),
            .unidade = unidade.of(row),
            .stock = stock.of(row),
            .servico = servico.of(row),
            .existencias = existencias.of(row),
        });
    }
    return produtos;
}
