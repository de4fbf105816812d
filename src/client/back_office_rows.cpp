/*
 * Sets the rules for the shared row search: an Empresa without child elements, such as a plain
 * company code, is no row.
 */
#include "client/back_office_rows.h"

#include "client/carried_rows.h"

namespace {

bool hasChildElements(XmlElement element) {
    return element.hasChildElements();
}

QList<XmlElement> directRows(const XmlDocument& document) {
    return tableElseEmpresaRows(document, &hasChildElements);
}

}  // namespace

EntitySearchRows backOfficeRows(const QString& reply) {
    return carriedRows(reply, {&directRows, &carriesTableOrEmpresa});
}
