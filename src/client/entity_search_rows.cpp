#include "client/entity_search_rows.h"

#include "client/soap_payload.h"

namespace {

// Rows are looked for in the reply and in documents nested up to this level.
constexpr int kDeepestLevel = 3;

bool looksLikeEntity(XmlElement element) {
    bool hasCode = false;
    bool hasNameOrVat = false;
    element.forEachChild([&](XmlElement child) {
        const QString name = child.localName().toLower();
        hasCode = hasCode || name == u"entidade" || name == u"entity";
        hasNameOrVat = hasNameOrVat || name == u"nome" || name == u"name" ||
                       name == u"contribuinte" || name == u"vatnumber" || name == u"nif";
    });
    return hasCode && hasNameOrVat;
}

QList<XmlElement> directRows(const XmlDocument& document) {
    QList<XmlElement> tables;
    QList<XmlElement> companies;
    SoapPayload::forEachElement(document, [&](XmlElement element) {
        const std::string_view name = element.qualifiedNameView();
        if (name == "Table") {
            tables.append(element);
        } else if (name == "Empresa" && tables.isEmpty() && looksLikeEntity(element)) {
            companies.append(element);
        }
    });
    return tables.isEmpty() ? companies : tables;
}

bool mayHoldRows(std::string_view text) {
    return text.starts_with('<') && (text.find("<Table") != std::string_view::npos ||
                                     text.find("<Empresa") != std::string_view::npos);
}

class EntityRowSearch {
  public:
    // The rows of the document, or of the first nested one that has any. The
    // documents that hold the rows are kept.
    QList<XmlElement> search(std::shared_ptr<const XmlDocument> document, int level) {
        QList<XmlElement> rows = directRows(*document);
        if (!rows.isEmpty()) {
            m_documents.push_back(std::move(document));
            return rows;
        }
        if (level >= kDeepestLevel) {
            return {};
        }
        std::vector<QByteArray> nested;
        std::string scratch;
        SoapPayload::forEachElement(*document, [&](XmlElement element) {
            const std::optional<std::string_view> leaf = SoapPayload::textIfLeaf(element, scratch);
            if (!leaf) {
                return;
            }
            const std::string_view text = SoapPayload::trimmed(*leaf);
            if (mayHoldRows(text)) {
                nested.emplace_back(text.data(), qsizetype(text.size()));
            }
        });
        for (QByteArray& text : nested) {
            try {
                rows = search(
                    std::make_shared<const XmlDocument>(XmlDocument::parseUtf8(std::move(text))),
                    level + 1);
            } catch (const XmlParseError&) {
                continue;
            }
            if (!rows.isEmpty()) {
                return rows;
            }
        }
        return {};
    }

    std::vector<std::shared_ptr<const XmlDocument>> takeDocuments() {
        return std::move(m_documents);
    }

  private:
    std::vector<std::shared_ptr<const XmlDocument>> m_documents;
};

}  // namespace

EntitySearchRows::EntitySearchRows(std::vector<std::shared_ptr<const XmlDocument>> documents,
                                   QList<XmlElement> rows)
    : m_documents(std::move(documents)), m_rows(std::move(rows)) {}

EntitySearchRows entitySearchRows(const QString& reply) {
    EntityRowSearch search;
    QList<XmlElement> rows =
        search.search(std::make_shared<const XmlDocument>(XmlDocument::parse(reply)), 0);
    return EntitySearchRows(search.takeDocuments(), std::move(rows));
}
