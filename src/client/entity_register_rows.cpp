#include "client/entity_register_rows.h"

#include "client/carried_rows.h"
#include "client/pos_row_table.h"
#include "client/soap_payload.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::array<std::string_view, 3> kCodeNames = {"Entidade", "Codigo", "Entity"};

// A leaf's text points into the document or into scratch; any other
// element's text is joined into scratch.
std::string_view textOf(XmlElement element, std::string& scratch) {
    if (const std::optional<std::string_view> leaf = SoapPayload::textIfLeaf(element, scratch)) {
        return *leaf;
    }
    scratch = element.innerTextUtf8();
    return scratch;
}

// Whether the code the row keeps (the last child of the first code name
// present) is filled.
bool hasCode(XmlElement row, std::string& scratch) {
    std::array<std::optional<bool>, kCodeNames.size()> filled;
    row.forEachChild([&](XmlElement child) {
        const std::string_view name = child.localNameView();
        for (size_t i = 0; i < kCodeNames.size(); ++i) {
            if (name == kCodeNames[i]) {
                filled[i] = !SoapPayload::trimmed(textOf(child, scratch)).empty();
            }
        }
    });
    for (const std::optional<bool>& code : filled) {
        if (code) {
            return *code;
        }
    }
    return false;
}

// The rows of the document that pass the test; the walk does not go into
// the text of leaves.
template <typename Test>
QList<XmlElement> rowsWhere(const XmlDocument& document, Test&& passes) {
    QList<XmlElement> rows;
    SoapPayload::forEachElement(document, [&](XmlElement element) {
        if (!element.hasChildElements()) {
            return WalkStep::SkipChildren;
        }
        const std::string_view name = element.localNameView();
        if ((name == "Empresa" || name == "Table") && passes(element)) {
            rows.append(element);
        }
        return WalkStep::Descend;
    });
    return rows;
}

QList<XmlElement> allRows(const XmlDocument& document) {
    return rowsWhere(document, [](XmlElement) { return true; });
}

QList<XmlElement> entityRows(const XmlDocument& document) {
    std::string scratch;
    return rowsWhere(document, [&scratch](XmlElement row) { return hasCode(row, scratch); });
}

bool opensMarkup(std::string_view text) {
    return text.starts_with('<');
}

}  // namespace

QList<PosFieldMap> entityRegisterRows(const QString& reply, bool entitiesOnly) {
    const auto found = std::make_shared<const EntitySearchRows>(
        carriedRows(reply, {entitiesOnly ? &entityRows : &allRows, &opensMarkup}));
    if (found->isEmpty()) {
        return {};
    }
    // Sized for rows as wide as the first.
    size_t width = 0;
    found->rows().first().forEachChild([&width](XmlElement) { ++width; });
    PosRowTable table(found, size_t(found->size()) * width * 32);
    std::vector<PosRowTable::Field> fields;
    std::string scratch;
    for (const XmlElement row : *found) {
        fields.clear();
        row.forEachChild([&](XmlElement child) {
            std::string_view value;
            if (const std::optional<std::string_view> leaf = table.leafText(child, scratch)) {
                value = *leaf;
            } else {
                value = table.keep(child.innerTextUtf8());
            }
            fields.push_back({child.localNameView(), SoapPayload::trimmed(value)});
        });
        table.addRow(fields);
    }
    return table.takeRows();
}
