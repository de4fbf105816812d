/*
 * Finds entity rows by handing carriedRows a pair of functions, directRows to take the rows out of
 * one parsed document and carriesTableOrEmpresa as the test beside it; both overloads pass the
 * same pair.
 */
#include "client/entity_search_rows.h"

#include "client/carried_rows.h"

namespace {

// Both a code and a name or VAT number must be present as direct children. Only element names
// count, so a row with an empty Entidade and an empty Nome still passes.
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
    return tableElseEmpresaRows(document, &looksLikeEntity);
}

}  // namespace

EntitySearchRows::EntitySearchRows(std::vector<std::shared_ptr<const XmlDocument>> documents,
                                   QList<XmlElement> rows)
    : m_documents(std::move(documents)), m_rows(std::move(rows)) {}

EntitySearchRows entitySearchRows(const QString& reply) {
    return carriedRows(reply, {&directRows, &carriesTableOrEmpresa});
}

EntitySearchRows entitySearchRows(std::shared_ptr<const XmlDocument> reply) {
    return carriedRows(std::move(reply), {&directRows, &carriesTableOrEmpresa});
}
