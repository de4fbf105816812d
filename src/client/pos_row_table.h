#pragma once

#include "client/pos_field_map.h"
#include "client/soap_payload.h"
#include "foundation/xml_tree.h"

#include <QList>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Collects the rows that a reader finds in one parsed document. The rows
// point into the document's own text, which the table keeps alive for them.
class PosRowTable {
  public:
    struct Field {
        std::string_view name;
        std::string_view value;
    };

    // `owner` holds every text that a field points into, but those kept here.
    // `textBytes`, the size of the owner's text, sizes the table up front.
    PosRowTable(std::shared_ptr<const void> owner, size_t textBytes);

    // A text that is not in the owner (joined pieces, computed texts), kept
    // as long as the rows live.
    std::string_view keep(std::string text);
    // The text of a leaf (SoapPayload::textIfLeaf), none for another element.
    // A text in several pieces is joined in scratch and kept here.
    std::optional<std::string_view> leafText(XmlElement element, std::string& scratch) {
        std::optional<std::string_view> text = SoapPayload::textIfLeaf(element, scratch);
        if (text && SoapPayload::isInScratch(*text, scratch)) {
            text = keep(scratch);
        }
        return text;
    }
    // A row of these fields; a repeated name keeps its first place and takes
    // the later value.
    void addRow(std::span<const Field> fields);
    // A row whose names are known to be distinct.
    void addDistinctRow(std::span<const Field> fields);
    qsizetype rowCount() const { return qsizetype(m_rows.size()); }
    // The rows in the order added. The table is spent afterwards.
    QList<PosFieldMap> takeRows();

  private:
    struct Row {
        qsizetype first;
        qsizetype count;
    };

    std::shared_ptr<PosFieldMap::Storage> m_storage;
    std::vector<Row> m_rows;
};
