#pragma once

#include "client/pos_field_map.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One line of a sales report: field name to text, in the order the reply
// first showed each name (a repeated name keeps its place and takes the later
// text). A row always has at least one field.
class PosReportRow {
  public:
    // Nothing for no fields.
    static std::optional<PosReportRow> of(PosFieldMap values);

    const PosFieldMap& values() const { return m_values; }

    // The rows of a Pos.Report reply. The whole reply is one XML document (its
    // syntax error is raised); a reply holding a SOAP fault fails as the
    // server's error rather than reading as a report without sales.
    static QList<PosReportRow> parseRows(const QString& reply);
    // The same for the reply as UTF-8, parsed as it came.
    static QList<PosReportRow> parseRows(QByteArray utf8);

  private:
    explicit PosReportRow(PosFieldMap values) : m_values(std::move(values)) {}

    PosFieldMap m_values;
};
