#include "client/back_office_rows.h"

#include "client/carried_rows.h"
#include "client/soap_payload.h"

namespace {

QList<XmlElement> directRows(const XmlDocument& document) {
    QList<XmlElement> tables;
    QList<XmlElement> companies;
    SoapPayload::forEachElement(document, [&](XmlElement element) {
        const std::string_view name = element.qualifiedNameView();
        if (name == "Table") {
            tables.append(element);
        } else if (name == "Empresa" && element.hasChildElements()) {
            companies.append(element);
        }
    });
    return tables.isEmpty() ? companies : tables;
}

}  // namespace

EntitySearchRows backOfficeRows(const QString& reply) {
    return carriedRows(reply, {&directRows, &carriesTableOrEmpresa});
}
