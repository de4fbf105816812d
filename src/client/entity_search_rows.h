#pragma once

#include "foundation/xml_tree.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

// The row elements of a customer, supplier or address search, with the
// documents they live in: the caller reads their children while this lives.
class EntitySearchRows {
  public:
    EntitySearchRows() = default;
    EntitySearchRows(std::vector<std::shared_ptr<const XmlDocument>> documents,
                     QList<XmlElement> rows);

    const QList<XmlElement>& rows() const { return m_rows; }
    qsizetype size() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    QList<XmlElement>::const_iterator begin() const { return m_rows.cbegin(); }
    QList<XmlElement>::const_iterator end() const { return m_rows.cend(); }

  private:
    std::vector<std::shared_ptr<const XmlDocument>> m_documents;
    QList<XmlElement> m_rows;
};

// Every element named Table, or else every entity-like Empresa element, of the
// reply or of the first document nested in it (down to three levels) that has
// any. Only an unreadable reply raises (the XML parser's error); nested texts
// that do not parse are skipped.
EntitySearchRows entitySearchRows(const QString& reply);
// The same for a reply already parsed.
EntitySearchRows entitySearchRows(std::shared_ptr<const XmlDocument> reply);
