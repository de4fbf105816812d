/*
 * Turns the XML reply of a report into rows of named fields. Four shapes of reply are tried in a
 * fixed order, from known element names down to a guess by structure, and the first that yields
 * any row wins, so shapes are never mixed. An element without children never becomes a row.
 */
#include "backoffice/pos_report_row.h"

#include "client/pos_reply_check.h"
#include "foundation/xml_tree.h"

#include <string_view>

namespace {

// The element's direct children as fields; nothing when it has none.
std::optional<PosReportRow> rowOf(const XmlElement& element) {
    PosFieldMap fields;
    // Fields are keyed by the name without its namespace prefix, and their text is trimmed.
    element.forEachChild([&fields](XmlElement child) {
        fields.insert(child.localName(), child.innerText().trimmed());
    });
    return PosReportRow::of(std::move(fields));
}

void appendRowOf(const XmlElement& element, QList<PosReportRow>& rows) {
    if (std::optional<PosReportRow> row = rowOf(element)) {
        rows.append(std::move(*row));
    }
}

// The comparison is exact and includes any prefix, so a prefixed element of the same local name is
// passed over.
QList<PosReportRow> rowsNamed(const XmlDocument& document, std::string_view qualifiedName) {
    QList<PosReportRow> rows;
    document.forEachElement([&](XmlElement element) {
        if (element.qualifiedNameView() == qualifiedName) {
            appendRowOf(element, rows);
        }
    });
    return rows;
}

QList<PosReportRow> messageChildren(const XmlDocument& document) {
    QList<PosReportRow> rows;
    document.forEachElement([&](XmlElement element) {
        if (element.qualifiedNameView() == "Message") {
            // Each child of the message is a row of its own; the message itself is not.
            element.forEachChild([&rows](XmlElement child) { appendRowOf(child, rows); });
        }
    });
    return rows;
}

// A flat record: two or more leaf children, one of them a total or a document.
bool looksLikeRecord(const XmlElement& element) {
    int children = 0;
    bool flat = true;
    bool named = false;
    element.forEachChild([&](XmlElement child) {
        ++children;
        flat = flat && !child.hasChildElements();
        const QString name = child.localName().toLower();
        named = named || name.contains(u"total") || name.contains(u"documento");
    });
    return children >= 2 && flat && named;
}

QList<PosReportRow> flatRecords(const XmlDocument& document) {
    QList<PosReportRow> rows;
    document.forEachElement([&](XmlElement element) {
        if (looksLikeRecord(element)) {
            appendRowOf(element, rows);
        }
    });
    return rows;
}

}  // namespace

// An empty map gives no row, which is what lets appendRowOf skip childless elements.
std::optional<PosReportRow> PosReportRow::of(PosFieldMap values) {
    if (values.isEmpty()) {
        return std::nullopt;
    }
    return PosReportRow(std::move(values));
}

QList<PosReportRow> PosReportRow::parseRows(const QString& reply) {
    const XmlDocument document = XmlDocument::parse(reply);
    // Checked before rows are sought, since flatRecords would take any element of the right
    // structure, wherever it stands in the reply.
    PosReplyCheck::requireNoFault(reply);
    QList<PosReportRow> rows = rowsNamed(document, "Empresa");
    if (rows.isEmpty()) {
        rows = rowsNamed(document, "Table");
    }
    if (rows.isEmpty()) {
        rows = messageChildren(document);
    }
    if (rows.isEmpty()) {
        // Comes last because it looks at every element and goes by structure alone.
        rows = flatRecords(document);
    }
    return rows;
}
