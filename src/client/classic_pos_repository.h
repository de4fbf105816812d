#pragma once

#include "client/pos_field_map.h"

#include <QList>
#include <QString>

// The sales terminal's reader of the server's catalogue and ticket replies.
class ClassicPosRepository {
  public:
    // The rows of a reply: every Table or Empresa element with at least one
    // leaf child, as all its children's local names and trimmed texts.
    // Documents carried as text are read down to five levels; deeper ones are
    // left out. Raises StateError for a SOAP fault and the XML parser's error
    // for an unreadable document at any level.
    static QList<PosFieldMap> rows(const QString& reply);
};
