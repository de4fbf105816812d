/*
 * Reads back-office replies for the salesperson screen in two ways. Two functions take the raw
 * reply text, one to tell a failure from a success and one to pick out a single value. The others
 * turn rows already found into short value lists, dropping rows without a code. Nothing is kept
 * between calls.
 */
#include "backoffice/vendor_reply.h"

#include "client/soap_payload.h"

namespace {

constexpr int kMaxRows = 30;

}  // namespace

// The order of the row's children decides, not that of the names: with Codigo ahead of
// Codigo_Morada in the row, Codigo wins. A matching child that is blank also ends the search and
// gives "", the same as no match.
QString VendorReply::first(const XmlElement& row, const QStringList& names) {
    std::optional<QString> found;
    row.forEachChild([&](XmlElement child) {
        if (found) {
            return;
        }
        const QString name = child.localName();
        for (const QString& wanted : names) {
            if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
                found = child.innerText().trimmed();
                return;
            }
        }
    });
    return found.value_or(QString());
}

// Searches the text without parsing it, so a reply that is not XML can be judged too. The word
// exception counts wherever it stands, even inside a value.
bool VendorReply::isFault(const QString& reply) {
    const QString lower = reply.toLower();
    return lower.contains(u"<soap:fault") || lower.contains(u"<faultstring>") ||
           lower.contains(u"exception") || lower.contains(u"<error>");
}

// Gives "" both when no element matches and when the reply does not parse, so callers cannot tell
// the two apart.
QString VendorReply::firstResponseValue(const QString& reply) {
    try {
        const XmlDocument document = XmlDocument::parse(reply);
        std::optional<QString> found;
        SoapPayload::forEachElement(document, [&](XmlElement element) {
            if (found) {
                return WalkStep::SkipChildren;
            }
            const QString name = element.localName();
            if (name.compare(u"Entidade", Qt::CaseInsensitive) == 0 ||
                name.compare(u"Entity", Qt::CaseInsensitive) == 0 ||
                name.compare(u"Numero", Qt::CaseInsensitive) == 0) {
                found = element.innerText().trimmed();
                return WalkStep::SkipChildren;
            }
            return WalkStep::Descend;
        });
        return found.value_or(QString());
    } catch (const XmlParseError&) {
        return {};
    }
}

QList<VendorEntity> VendorReply::entities(const EntitySearchRows& rows) {
    QList<VendorEntity> out;
    for (const XmlElement& row : rows) {
        VendorEntity entity = VendorEntity::fromRow(row);
        if (entity.code.isEmpty() || entity.name.isEmpty()) {
            continue;
        }
        out.append(std::move(entity));
        // Only kept rows count towards the limit; skipped ones do not use it up.
        if (out.size() == kMaxRows) {
            break;
        }
    }
    return out;
}

QList<VendorAddress> VendorReply::addresses(const EntitySearchRows& rows) {
    QList<VendorAddress> out;
    for (const XmlElement& row : rows) {
        VendorAddress address{
            .code = first(row, {u"Codigo_Morada"_qs, u"AddressCode"_qs, u"Codigo"_qs}),
            .text = first(row, {u"Address"_qs, u"Morada"_qs, u"Descricao"_qs})};
        if (address.code.isEmpty()) {
            continue;
        }
        out.append(std::move(address));
        if (out.size() == kMaxRows) {
            break;
        }
    }
    return out;
}

QList<VendorLookup> VendorReply::lookups(const EntitySearchRows& rows, const QStringList& codeNames,
                                         const QStringList& labelNames,
                                         std::optional<int> maxItems) {
    QList<VendorLookup> out;
    for (const XmlElement& row : rows) {
        // Tested before the row is read, so a limit of 0 gives an empty list.
        if (maxItems && out.size() >= *maxItems) {
            break;
        }
        const QString code = first(row, codeNames);
        if (code.isEmpty()) {
            continue;
        }
        const QString label = first(row, labelNames);
        out.append({code, label.isEmpty() ? code : label});
    }
    return out;
}
