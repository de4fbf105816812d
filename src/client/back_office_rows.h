#pragma once

#include "client/entity_search_rows.h"

#include <QString>

// The rows of a back-office reply to the salesperson's reads: every element
// named Table; else every Empresa element with child elements; else the rows
// of the first document carried as text in a leaf element, down to three
// levels of carried documents. An unreadable reply raises the XML parser's
// error; carried texts that do not parse are skipped.
EntitySearchRows backOfficeRows(const QString& reply);
