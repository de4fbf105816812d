#include "client/supplier_search_results.h"

#include "client/entity_search_rows.h"
#include "client/pos_reply_check.h"
#include "foundation/pos_exception.h"

#include <QHash>

#include <memory>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

// A supplier number is a whole number of at least 1, kept as the server wrote it.
bool isSupplierCode(const QString& code) {
    bool ok = false;
    const qlonglong value = code.toLongLong(&ok);
    return ok && value >= 1;
}

// The trimmed texts of the row's direct children of that local name, joined.
QString supplierField(XmlElement row, std::string_view name) {
    QString joined;
    row.forEachChild([&](XmlElement child) {
        if (child.localNameView() == name) {
            joined += child.innerText().trimmed();
        }
    });
    return joined;
}

}  // namespace

QList<PosEntitySearchResult> supplierSearchResults(const QString& reply) {
    auto document = std::make_shared<const XmlDocument>(XmlDocument::parse(reply));
    if (PosReplyCheck::check(*document, PosReplyCheck::replyFault)) {
        throw PlainException(u"Supplier SOAP fault"_s);
    }
    QList<PosEntitySearchResult> results;
    QHash<QString, qsizetype> places;
    for (const XmlElement& row : entitySearchRows(std::move(document))) {
        const QString code = supplierField(row, "Entidade");
        if (!isSupplierCode(code)) {
            continue;
        }
        PosEntitySearchResult result{code, supplierField(row, "Nome"),
                                     supplierField(row, "Contribuinte")};
        if (const auto place = places.constFind(code); place != places.cend()) {
            results[*place] = std::move(result);
        } else {
            places.insert(code, results.size());
            results.append(std::move(result));
        }
    }
    return results;
}
