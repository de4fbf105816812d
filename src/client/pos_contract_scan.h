#pragma once

#include "foundation/xml_tree.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <deque>
#include <string>
#include <string_view>

// Finds the confirmation elements of a contract reply (PosEntry, PosCommand):
// in the reply and in the documents it carries as text (escaped, cut into
// XML_ pieces, or held by a leaf), down to six levels. A SOAP fault anywhere
// refuses the reply; a document that does not parse raises the XML parser's
// error. The confirmation element's own content is data and is not searched
// for carried documents: a line description that starts with "<" is text.
class PosContractScan {
  public:
    struct Messages {
        QString tooDeep;
        QString fault;
    };

    PosContractScan(std::string_view elementName, Messages messages);

    void scan(const QString& reply);
    // Every confirmation element found, the reply's own first, valid while
    // this scan lives.
    const QList<XmlElement>& found() const { return m_found; }

    // The trimmed text of a direct child element, empty when there is none.
    static QString childText(XmlElement parent, std::string_view localName);

  private:
    void scanText(QByteArray text, int depth);

    std::string m_elementName;
    Messages m_messages;
    std::deque<XmlDocument> m_documents;
    QList<XmlElement> m_found;
};
