#include "client/delivery_addresses.h"

#include "client/entity_search_rows.h"
#include "foundation/xml_tree.h"

#include <exception>
#include <initializer_list>

namespace {

constexpr qsizetype kMaxAddresses = 30;

// The trimmed text of the row's first child, in document order, named any of
// the names; so the element that comes first wins, not the first name.
QString _first(const XmlElement& row, std::initializer_list<QStringView> names) {
    return row.firstChildNamedAnyCase(names).innerText().trimmed();
}

}  // namespace

QList<ClassicDeliveryAddress> parseDeliveryAddresses(const QString& reply) {
    QList<ClassicDeliveryAddress> out;
    try {
        const EntitySearchRows rows = entitySearchRows(reply);
        for (const XmlElement& row : rows) {
            ClassicDeliveryAddress address{
                _first(row, {u"Codigo_Morada", u"AddressCode", u"Codigo"}),
                _first(row, {u"Address", u"Morada", u"Descricao", u"Morada1"}),
            };
            if (address.text.isEmpty()) {
                continue;
            }
            out.append(std::move(address));
            if (out.size() == kMaxAddresses) {
                break;
            }
        }
    } catch (const std::exception&) {
        return {};
    }
    return out;
}
