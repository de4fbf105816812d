#pragma once

#include "client/entity_search_rows.h"

#include <QList>
#include <QString>

#include <memory>
#include <string_view>

// How a reader finds its row elements in one document, and which leaf texts
// may carry a further document worth parsing.
struct CarriedRowRules {
    QList<XmlElement> (*rowsOf)(const XmlDocument& document);
    // Given the leaf's text, trimmed.
    bool (*mayCarryRows)(std::string_view text);
};

// Every element named Table or, when there is none, every Empresa element
// that makes a row: the rows of the back office's lists.
QList<XmlElement> tableElseEmpresaRows(const XmlDocument& document,
                                       bool (*isEmpresaRow)(XmlElement element));

// A text that opens markup and names a Table or an Empresa element.
bool carriesTableOrEmpresa(std::string_view text);

// The rows of the reply, or else of the first document carried as text in one
// of its leaves (down to three levels of carried documents) that has any. An
// unreadable reply raises the XML parser's error; a carried document that
// does not parse, or nests too deep to walk, is skipped.
EntitySearchRows carriedRows(const QString& reply, CarriedRowRules rules);
// The same for a reply already parsed.
EntitySearchRows carriedRows(std::shared_ptr<const XmlDocument> reply, CarriedRowRules rules);
