#pragma once

#include "client/pos_field_map.h"

#include <QList>
#include <QString>

// The rows of a reply of the entity register (SX): every Empresa or Table
// element with child elements, each child's local name to its text, trimmed.
// With entitiesOnly, a row without a code (the first present of Entidade,
// Codigo, Entity, even when empty) is left out. When the reply gives no row,
// the first document carried as text in a leaf that does is read, down to
// three levels of carried documents. An unreadable reply raises the XML
// parser's error; carried texts that do not parse are skipped.
QList<PosFieldMap> entityRegisterRows(const QString& reply, bool entitiesOnly = true);
