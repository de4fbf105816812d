#pragma once

#include "client/produto_pos.h"

#include <QList>
#include <QString>

// The articles of a product-search reply, in reply order. The server writes
// blanks in codes and names as "_"; rows with neither are skipped.
// Raises what readPosSoapRows raises for a fault or an unreadable reply.
QList<ProdutoPos> parseProdutosFromXml(const QString& reply);
