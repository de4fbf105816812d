#include "client/pos_report_row.h"

#include "client/pos_reply_check.h"
#include "client/pos_row_table.h"
#include "client/soap_payload.h"
#include "foundation/xml_tree.h"

#include <memory>
#include <string_view>
#include <vector>

namespace {

// Makes rows of elements, a field of each direct child with all the text
// inside it, trimmed. The fields point into the parsed reply, so a report of
// thousands of rows is read without a copy of its texts.
class ReportRows {
  public:
    ReportRows(std::shared_ptr<const XmlDocument> document, size_t textBytes)
        : m_table(std::move(document), textBytes) {}

    void add(const XmlElement& element) {
        m_fields.clear();
        element.forEachChild([this](XmlElement child) {
            m_fields.push_back({child.localNameView(), textOf(child)});
        });
        if (!m_fields.empty()) {
            m_table.addRow(m_fields);
        }
    }
    bool isEmpty() const { return m_table.rowCount() == 0; }
    QList<PosFieldMap> take() { return m_table.takeRows(); }

  private:
    std::string_view textOf(XmlElement child) {
        if (const std::optional<std::string_view> whole = SoapPayload::innerTextInPlace(child)) {
            return SoapPayload::trimmed(*whole);
        }
        return SoapPayload::trimmed(m_table.keep(child.innerTextUtf8()));
    }

    PosRowTable m_table;
    std::vector<PosRowTable::Field> m_fields;
};

// The rows of every Empresa element or, when none makes a row, of every
// Table element, found in one walk over the reply.
void addCompaniesOrTables(const XmlDocument& document, ReportRows& rows) {
    std::vector<XmlElement> tables;
    document.forEachElement([&](XmlElement element) {
        const std::string_view name = element.qualifiedNameView();
        if (name == "Empresa") {
            rows.add(element);
        } else if (name == "Table") {
            tables.push_back(element);
        }
        return WalkStep::Descend;
    });
    if (rows.isEmpty()) {
        for (const XmlElement& table : tables) {
            rows.add(table);
        }
    }
}

void addMessageChildren(const XmlDocument& document, ReportRows& rows) {
    document.forEachElement([&](XmlElement element) {
        if (element.qualifiedNameView() == "Message") {
            element.forEachChild([&rows](XmlElement child) { rows.add(child); });
        }
    });
}

bool namesRecordField(std::string_view name) {
    const QString lower = QString::fromUtf8(name.data(), qsizetype(name.size())).toLower();
    return lower.contains(u"total") || lower.contains(u"documento");
}

// A flat record: two or more leaf children, one of them a total or a document.
bool looksLikeRecord(const XmlElement& element) {
    int children = 0;
    bool flat = true;
    bool named = false;
    element.forEachChild([&](XmlElement child) {
        ++children;
        flat = flat && !child.hasChildElements();
        named = named || namesRecordField(child.localNameView());
    });
    return children >= 2 && flat && named;
}

void addFlatRecords(const XmlDocument& document, ReportRows& rows) {
    document.forEachElement([&](XmlElement element) {
        if (looksLikeRecord(element)) {
            rows.add(element);
        }
    });
}

}  // namespace

std::optional<PosReportRow> PosReportRow::of(PosFieldMap values) {
    if (values.isEmpty()) {
        return std::nullopt;
    }
    return PosReportRow(std::move(values));
}

QList<PosReportRow> PosReportRow::parseRows(const QString& reply) {
    return parseRows(reply.toUtf8());
}

QList<PosReportRow> PosReportRow::parseRows(QByteArray utf8) {
    const size_t textBytes = size_t(utf8.size());
    const auto document =
        std::make_shared<const XmlDocument>(XmlDocument::parseUtf8(std::move(utf8)));
    PosReplyCheck::requireNoFault(*document);
    ReportRows found(document, textBytes);
    addCompaniesOrTables(*document, found);
    if (found.isEmpty()) {
        addMessageChildren(*document, found);
    }
    if (found.isEmpty()) {
        addFlatRecords(*document, found);
    }
    QList<PosReportRow> rows;
    QList<PosFieldMap> fields = found.take();
    rows.reserve(fields.size());
    for (PosFieldMap& row : fields) {
        rows.append(PosReportRow(std::move(row)));
    }
    return rows;
}
