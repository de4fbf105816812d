/*
 * Turns back-office replies into the customers, addresses, lookup entries and short texts of the
 * salesperson screen. The list readers take rows already extracted, walk them in order and drop
 * those that lack a required value. firstResponseValue and closeSummary start from the raw reply
 * instead, and fall back to an empty or general text when it cannot be read. Row values are read
 * through first, which gives them the same name matching and trimming.
 */
#include "client/salesperson_reply.h"

#include "client/back_office_rows.h"
#include "client/soap_payload.h"
#include "foundation/pos_exception.h"

#include <QStringList>

namespace {

constexpr int kMaxRows = 30;

}  // namespace

// A missing child and a blank one both give an empty string, so callers test isEmpty and cannot
// tell the two apart.
QString SalespersonReply::first(const XmlElement& row, const QStringList& names) {
    return row.firstChildNamedAnyCase(names).innerText().trimmed();
}

QString SalespersonReply::firstResponseValue(const QString& reply) {
    try {
        const XmlDocument document = XmlDocument::parse(reply);
        // An optional, not an empty string, marks the find: an empty Entidade ends the search too,
        // and a Numero after it is not read.
        std::optional<QString> found;
        SoapPayload::forEachElement(document, [&](XmlElement element) {
            // After the find, the walk is cut short by skipping the children of the elements still
            // visited.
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

QList<SalespersonEntity> SalespersonReply::entities(const EntitySearchRows& rows) {
    QList<SalespersonEntity> out;
    for (const XmlElement& row : rows) {
        SalespersonEntity entity = SalespersonEntity::fromRow(row);
        if (entity.code.isEmpty() || entity.name.isEmpty()) {
            continue;
        }
        out.append(std::move(entity));
        // Counts customers kept, not rows read: with 3 incomplete rows among the first 33, the
        // other 30 fill the list.
        if (out.size() == kMaxRows) {
            break;
        }
    }
    return out;
}

QList<SalespersonAddress> SalespersonReply::addresses(const EntitySearchRows& rows) {
    QList<SalespersonAddress> out;
    for (const XmlElement& row : rows) {
        SalespersonAddress address{
            .code = first(row, {u"Codigo_Morada"_qs, u"AddressCode"_qs, u"Codigo"_qs}),
            .text = first(row, {u"Address"_qs, u"Morada"_qs, u"Descricao"_qs})};
        // Only the code is required; an address without a description is kept with an empty text.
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

QString SalespersonReply::closeSummary(const QString& reply) {
    const QString generated = u"Talão/Documento gerado"_qs;
    try {
        const EntitySearchRows rows = backOfficeRows(reply);
        if (rows.isEmpty()) {
            return generated + u'.';
        }
        const XmlElement& row = rows.rows().first();
        const QString number = first(row, {u"Documento"_qs, u"Document"_qs, u"Talao"_qs,
                                           u"Talão"_qs, u"Numero"_qs, u"Number"_qs, u"NFe"_qs});
        const QString type = first(row, {u"Tipo_Documento"_qs, u"Tipo"_qs, u"Type"_qs,
                                         u"Descricao"_qs, u"Description"_qs});
        const QString total = first(row, {u"Total"_qs, u"Valor"_qs, u"Value"_qs});
        // Empty values leave no gap: type "Fatura", no number and total "5,00" give
        // "Talão/Documento gerado · Fatura · Total 5,00".
        QStringList parts{generated};
        if (!type.isEmpty()) {
            parts.append(type);
        }
        if (!number.isEmpty()) {
            parts.append(number);
        }
        if (!total.isEmpty()) {
            parts.append(u"Total "_qs + total);
        }
        return parts.join(u" · "_qs);
    } catch (const PosException&) {
        // The order is already closed when this text is made, so an unreadable reply shortens the
        // message instead of raising an error.
        return generated + u'.';
    }
}

QList<SalespersonLookup> SalespersonReply::lookups(const EntitySearchRows& rows,
                                                   const QStringList& codeNames,
                                                   const QStringList& labelNames,
                                                   std::optional<int> maxItems) {
    QList<SalespersonLookup> out;
    for (const XmlElement& row : rows) {
        // Tested before the row is read, so a maxItems of 0 gives an empty list; a test after the
        // append, as in entities, would let one entry in.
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
