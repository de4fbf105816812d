#pragma once

#include "client/entity_search_rows.h"
#include "client/salesperson_address.h"
#include "client/salesperson_entity.h"
#include "client/salesperson_lookup.h"
#include "foundation/xml_tree.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How the salesperson screen reads the back office's replies.
class SalespersonReply {
  public:
    SalespersonReply() = delete;

    // The trimmed text of the first child, in document order, whose local
    // name is one of names ignoring case, even when empty; "" when none.
    static QString first(const XmlElement& row, const QStringList& names);
    // The customer code of a save reply: the first Entidade, Entity or Numero
    // element anywhere in the outer document; "" when none or unreadable.
    static QString firstResponseValue(const QString& reply);

    // The first 30 customers with a code and a name.
    static QList<SalespersonEntity> entities(const EntitySearchRows& rows);
    // The first 30 addresses with a code.
    static QList<SalespersonAddress> addresses(const EntitySearchRows& rows);
    // What the salesperson reads once an order is closed: the document's
    // type, number and total from the reply's first row.
    static QString closeSummary(const QString& reply);
    // The entries with a code, at most maxItems of them (none: all).
    static QList<SalespersonLookup> lookups(const EntitySearchRows& rows,
                                            const QStringList& codeNames,
                                            const QStringList& labelNames,
                                            std::optional<int> maxItems = 250);
};
