#include "client/delivery_addresses.h"

#include "client/entity_search_rows.h"
#include "foundation/xml_tree.h"

#include <exception>
#include <initializer_list>
#include <string_view>

namespace {

constexpr qsizetype kMaxAddresses = 30;

// The trimmed text of the row's first child, in document order, named any of
// the names; so the element that comes first wins, not the first name.
QString _first(const XmlElement& row, std::initializer_list<std::string_view> names) {
    QString value;
    bool found = false;
    row.forEachChild([&](XmlElement child) {
        if (found) {
            return;
        }
        const QString local = child.localName();
        for (std::string_view name : names) {
            if (local.compare(QLatin1StringView(name.data(), qsizetype(name.size())),
                              Qt::CaseInsensitive) == 0) {
                value = child.innerText().trimmed();
                found = true;
                return;
            }
        }
    });
    return value;
}

}  // namespace

QList<ClassicDeliveryAddress> parseDeliveryAddresses(const QString& reply) {
    QList<ClassicDeliveryAddress> out;
    try {
        const EntitySearchRows rows = entitySearchRows(reply);
        for (const XmlElement& row : rows) {
            ClassicDeliveryAddress address{
                _first(row, {"Codigo_Morada", "AddressCode", "Codigo"}),
                _first(row, {"Address", "Morada", "Descricao", "Morada1"}),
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
