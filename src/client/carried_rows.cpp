/*
 * Finds the row elements of a reply, looking into documents carried as text when the outer one has
 * none. The caller's rules say what a row is and which leaf texts are worth parsing. The search
 * goes depth first and stops at the first document with rows, which is handed over together with
 * them.
 */
#include "client/carried_rows.h"

#include "client/soap_payload.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The outer document is level 0; carried documents are read down to this level.
constexpr int kDeepestLevel = 3;

class CarriedRowSearch {
  public:
    explicit CarriedRowSearch(CarriedRowRules rules) : m_rules(rules) {}

    // The rows of the document, or of the first carried one that has any. The
    // documents that hold the rows are kept.
    QList<XmlElement> search(std::shared_ptr<const XmlDocument> document, int level) {
        QList<XmlElement> rows = m_rules.rowsOf(*document);
        if (!rows.isEmpty()) {
            m_documents.push_back(std::move(document));
            return rows;
        }
        // Tested after the rows are read, so a level 3 document can still give rows, but its
        // leaves are not opened.
        if (level >= kDeepestLevel) {
            return {};
        }
        std::vector<QByteArray> carried;
        std::string scratch;
        SoapPayload::forEachElement(*document, [&](XmlElement element) {
            const std::optional<std::string_view> leaf = SoapPayload::textIfLeaf(element, scratch);
            if (!leaf) {
                return;
            }
            const std::string_view text = SoapPayload::trimmed(*leaf);
            if (m_rules.mayCarryRows(text)) {
                // Copied because scratch is reused for the next leaf, while the texts are parsed
                // only after the walk.
                carried.emplace_back(text.data(), qsizetype(text.size()));
            }
        });
        // Whatever the first text carries is searched to the bottom before the second text is
        // tried.
        for (QByteArray& text : carried) {
            try {
                rows = search(
                    std::make_shared<const XmlDocument>(XmlDocument::parseUtf8(std::move(text))),
                    level + 1);
            } catch (const XmlParseError&) {
                // A text that fails to parse gives way to the next one. The outer document is
                // parsed before the search, so its error reaches the caller.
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
    CarriedRowRules m_rules;
    std::vector<std::shared_ptr<const XmlDocument>> m_documents;
};

}  // namespace

QList<XmlElement> tableElseEmpresaRows(const XmlDocument& document,
                                       bool (*isEmpresaRow)(XmlElement element)) {
    QList<XmlElement> tables;
    QList<XmlElement> companies;
    SoapPayload::forEachElement(document, [&](XmlElement element) {
        // The qualified name is compared, so a prefixed Table is not a row. Empresa elements met
        // before the first Table are collected, then discarded at the end.
        const std::string_view name = element.qualifiedNameView();
        if (name == "Table") {
            tables.append(element);
        } else if (name == "Empresa" && tables.isEmpty() && isEmpresaRow(element)) {
            companies.append(element);
        }
    });
    return tables.isEmpty() ? companies : tables;
}

// A cheap test ahead of parsing: "<Tables>" passes as well, and then simply yields no rows. The
// text must be trimmed, as the markup has to open at its first character.
bool carriesTableOrEmpresa(std::string_view text) {
    return text.starts_with('<') && (text.find("<Table") != std::string_view::npos ||
                                     text.find("<Empresa") != std::string_view::npos);
}

EntitySearchRows carriedRows(const QString& reply, CarriedRowRules rules) {
    return carriedRows(std::make_shared<const XmlDocument>(XmlDocument::parse(reply)), rules);
}

EntitySearchRows carriedRows(std::shared_ptr<const XmlDocument> reply, CarriedRowRules rules) {
    CarriedRowSearch search(rules);
    // Has to run before takeDocuments, which would otherwise hand over an empty list; hence its
    // own statement.
    QList<XmlElement> rows = search.search(std::move(reply), 0);
    return EntitySearchRows(search.takeDocuments(), std::move(rows));
}
