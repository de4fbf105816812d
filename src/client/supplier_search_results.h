#pragma once

#include "client/pos_entity_search_result.h"

#include <QByteArray>
#include <QList>

// The suppliers of a supplier search (ReadSupplier) reply, its UTF-8 parsed
// once, in place: a reply that is no XML raises the parser's error, and one
// that holds a Fault element raises "Supplier SOAP fault", even beside rows,
// and one that lists none raises PosReplyCheck::kNoEnvelope unless it is a
// SOAP envelope: no supplier found is the service's word. Of the entity rows,
// those whose Entidade is a whole number of at least 1 are listed, each
// number once in the place it first came, with the later row's name and VAT
// number; numbers are compared as the server wrote them (7 and 007 are two).
QList<PosEntitySearchResult> supplierSearchResults(QByteArray utf8);
