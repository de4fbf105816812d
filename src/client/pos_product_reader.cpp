#include "client/pos_product_reader.h"

#include "client/back_office_rows.h"
#include "client/pos_soap_rows.h"
#include "client/soap_payload.h"
#include "foundation/xml_tree.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

using Reading = PosProductReader::Reading;

constexpr std::string_view kPieceName = "XML_F52E2B61-18A1-11d1-B105-00805F49916B";

// Which products of a reading are kept, in reply order, and when the reading
// has all it needs.
class Kept {
  public:
    explicit Kept(Reading reading) : m_reading(reading) {}

    // False once nothing more is wanted.
    bool add(ProdutoPos product) {
        const bool hasReference = !product.referencia.isEmpty();
        const bool hasDescription = !product.descricao.isEmpty();
        if (m_reading == Reading::order ? !(hasReference && hasDescription)
                                        : !(hasReference || hasDescription)) {
            return true;
        }
        if (m_reading == Reading::stock) {
            return addStock(std::move(product));
        }
        m_products.append(std::move(product));
        return m_reading != Reading::order ||
               m_products.size() < PosProductReader::kMaxOrderProducts;
    }

    void reserve(qsizetype rows) { m_products.reserve(rows); }
    QList<ProdutoPos> take() { return std::move(m_products); }

  private:
    // The first products, and the first of those with stock, so that the
    // list of either mode can be taken from what was kept.
    bool addStock(ProdutoPos product) {
        const bool stocked = product.hasStockEnabled();
        const bool among = m_seen < PosProductReader::kMaxStockProducts ||
                           (stocked && m_stocked < PosProductReader::kMaxStockProducts);
        ++m_seen;
        m_stocked += stocked ? 1 : 0;
        if (among) {
            m_products.append(std::move(product));
        }
        return m_seen < PosProductReader::kMaxStockProducts ||
               m_stocked < PosProductReader::kMaxStockProducts;
    }

    Reading m_reading;
    QList<ProdutoPos> m_products;
    qsizetype m_seen = 0;
    qsizetype m_stocked = 0;
};

// --- the articles ------------------------------------------------------------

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
class ArticleField {
  public:
    using Shape = QString (*)(QString);

    ArticleField(std::string_view name, Shape shape) : m_name(name), m_shape(shape) {}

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

void readArticles(const QString& reply, Kept& kept) {
    const QList<PosFieldMap> rows = readPosSoapRows(reply);
    ArticleField referencia("Referencia", withBlanks);
    ArticleField descricao("Descricao", withBlanks);
    ArticleField precoVenda("Preco_Venda", trimmed);
    ArticleField unidade("Unidade", trimmed);
    ArticleField stock("Stock", asIs);
    ArticleField servico("Servico", asIs);
    ArticleField existencias("Existencias", asIs);
    kept.reserve(rows.size());
    for (const PosFieldMap& row : rows) {
        kept.add(ProdutoPos{
            .referencia = referencia.of(row),
            .descricao = descricao.of(row),
            .precoVenda = precoVenda.of(row),
            .unidade = unidade.of(row),
            .stock = stock.of(row),
            .servico = servico.of(row),
            .existencias = existencias.of(row),
        });
    }
}

// --- the salesperson's order -------------------------------------------------

QString firstNamed(const XmlElement& row, std::initializer_list<QStringView> names) {
    return row.firstChildNamedAnyCase(names).innerText().trimmed();
}

void readOrder(const QString& reply, Kept& kept) {
    for (const XmlElement& row : backOfficeRows(reply)) {
        const bool more = kept.add(ProdutoPos{
            .referencia = firstNamed(row, {u"Referencia", u"Reference", u"Produto"}),
            .descricao = firstNamed(row, {u"Descricao", u"Description"}),
            .precoVenda = firstNamed(row, {u"Preco_Venda", u"Preco", u"Price"}),
            .unidade = firstNamed(row, {u"Unidade", u"Type"}),
            .stock = firstNamed(row, {u"Stock"}),
            .servico = firstNamed(row, {u"Servico"}),
            .existencias = firstNamed(row, {u"Existencias"}),
        });
        if (!more) {
            return;
        }
    }
}

// --- the stock screen --------------------------------------------------------

// A Table inside a Table is no row of its own, so the walk need not go in.
QList<XmlElement> tablesOf(const XmlDocument& document, std::string* pieces) {
    QList<XmlElement> tables;
    SoapPayload::forEachElement(document, [&](XmlElement element) {
        if (element.qualifiedNameView() == "Table") {
            tables.append(element);
            return WalkStep::SkipChildren;
        }
        if (pieces && element.localNameView() == kPieceName) {
            *pieces += element.innerTextUtf8();
            return WalkStep::SkipChildren;
        }
        return WalkStep::Descend;
    });
    return tables;
}

// The Table elements of the reply, else of the document its pieces spell
// together: a long result comes cut over several pieces, and only their
// joined text is a document.
QList<XmlElement> stockRows(const XmlDocument& document, std::optional<XmlDocument>& carried) {
    std::string pieces;
    QList<XmlElement> rows = tablesOf(document, &pieces);
    if (!rows.isEmpty()) {
        return rows;
    }
    const std::string_view joined = SoapPayload::trimmed(pieces);
    if (!joined.starts_with('<') || joined.find("<Table>") == std::string_view::npos) {
        return {};
    }
    carried = XmlDocument::tryParseUtf8(QByteArray(joined.data(), qsizetype(joined.size())));
    return carried ? tablesOf(*carried, nullptr) : QList<XmlElement>();
}

QString firstFilled(XmlElement row, std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names) {
        if (const XmlElement child = row.firstChild(name)) {
            QString text = child.innerText().trimmed();
            if (!text.isEmpty()) {
                return text;
            }
        }
    }
    return {};
}

void readStock(const QString& reply, Kept& kept) {
    const XmlDocument document = XmlDocument::parse(reply);
    std::optional<XmlDocument> carried;
    for (const XmlElement& row : stockRows(document, carried)) {
        const bool more = kept.add(ProdutoPos{
            .referencia = firstFilled(row, {"Referencia", "Reference", "Produto"}),
            .descricao = firstFilled(row, {"Descricao", "Description"}),
            .precoVenda = firstFilled(row, {"Preco_Venda"}),
            .unidade = firstFilled(row, {"Unidade", "Type"}),
            .stock = firstFilled(row, {"Stock", "stock", "TemStock", "Tem_Stock"}),
        });
        if (!more) {
            return;
        }
    }
}

}  // namespace

QList<ProdutoPos> PosProductReader::read(const QString& reply, Reading reading) {
    Kept kept(reading);
    switch (reading) {
        case Reading::articles:
            readArticles(reply, kept);
            break;
        case Reading::order:
            readOrder(reply, kept);
            break;
        case Reading::stock:
            readStock(reply, kept);
            break;
    }
    return kept.take();
}

QList<ProdutoPos> PosProductReader::stockList(const QList<ProdutoPos>& read, bool inventory) {
    QList<ProdutoPos> listed;
    for (const ProdutoPos& product : read) {
        if (listed.size() == kMaxStockProducts) {
            break;
        }
        if (!inventory || product.hasStockEnabled()) {
            listed.append(product);
        }
    }
    return listed;
}

QList<ProdutoPos> parseProdutosFromXml(const QString& reply) {
    return PosProductReader::read(reply, Reading::articles);
}
