#include "client/entity_search_rows.h"

#include "client/carried_rows.h"
#include "client/soap_payload.h"

namespace {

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

}  // namespace

EntitySearchRows::EntitySearchRows(std::vector<std::shared_ptr<const XmlDocument>> documents,
                                   QList<XmlElement> rows)
    : m_documents(std::move(documents)), m_rows(std::move(rows)) {}

EntitySearchRows entitySearchRows(const QString& reply) {
    return carriedRows(reply, {&directRows, &carriesTableOrEmpresa});
}
