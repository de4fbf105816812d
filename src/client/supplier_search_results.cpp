#include "client/supplier_search_results.h"

#include "client/entity_search_rows.h"
#include "client/pos_reply_check.h"
#include "client/soap_payload.h"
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

// The trimmed inner text, read in place where the document holds it in one
// piece, as nearly every field is.
QString trimmedText(XmlElement element) {
    if (const std::optional<std::string_view> text = element.innerTextInPlace()) {
        return utf8ToQString(SoapPayload::trimmed(*text));
    }
    return element.innerText().trimmed();
}

// A row's number, name and VAT number: the trimmed texts of its direct
// children of each local name, joined, read in one pass over the children.
PosEntitySearchResult supplierOf(XmlElement row) {
    PosEntitySearchResult supplier;
    row.forEachChild([&](XmlElement child) {
        const std::string_view name = child.localNameView();
        QString* field = name == "Entidade"       ? &supplier.code
                         : name == "Nome"         ? &supplier.name
                         : name == "Contribuinte" ? &supplier.vatNumber
                                                  : nullptr;
        if (field) {
            *field += trimmedText(child);
        }
    });
    return supplier;
}

}  // namespace

QList<PosEntitySearchResult> supplierSearchResults(QByteArray utf8) {
    // An element named Fault needs the word in the text: without it, the
    // walk that looks for one is spared.
    const bool mayHoldFault = utf8.contains("Fault");
    auto document = std::make_shared<const XmlDocument>(XmlDocument::parseUtf8(std::move(utf8)));
    if (mayHoldFault && PosReplyCheck::check(*document, PosReplyCheck::replyFault)) {
        throw PlainException(u"Supplier SOAP fault"_s);
    }
    const EntitySearchRows rows = entitySearchRows(document);
    QList<PosEntitySearchResult> results;
    results.reserve(rows.size());
    QHash<QString, qsizetype> places;
    places.reserve(rows.size());
    for (const XmlElement& row : rows) {
        PosEntitySearchResult result = supplierOf(row);
        if (!isSupplierCode(result.code)) {
            continue;
        }
        if (const auto place = places.constFind(result.code); place != places.cend()) {
            results[*place] = std::move(result);
        } else {
            places.insert(result.code, results.size());
            results.append(std::move(result));
        }
    }
    if (results.isEmpty()) {
        PosReplyCheck::requireEnvelope(*document);
    }
    return results;
}
