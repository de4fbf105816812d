#pragma once

#include "client/produto_pos.h"

#include <QList>
#include <QString>

// The one reader of a product search (POS.ReadProduct) reply. The three
// screens that search products read the reply by rules of their own, and
// each names its reading.
class PosProductReader {
  public:
    PosProductReader() = delete;

    enum class Reading {
        // The sales terminal's articles: the rows of readPosSoapRows, each
        // field of exactly its name. The server writes blanks in codes and
        // names as "_"; rows with neither are skipped. Raises what
        // readPosSoapRows raises for a fault or an unreadable reply.
        articles,
        // The salesperson's order: the rows of backOfficeRows, each field the
        // first child named one of its names in any case, even when empty.
        // Rows without a reference or without a description are skipped; the
        // first kMaxOrderProducts stay. An unreadable reply raises the XML
        // parser's error.
        order,
        // The stock screen: the Table elements, else those of the document
        // that the reply's XML_F52E2B61-... pieces spell together; each field
        // the first of its names with text. Rows with neither reference nor
        // description are skipped. Reading stops once stockList can give its
        // list in either mode. An unreadable reply raises the XML parser's
        // error.
        stock,
    };

    static constexpr qsizetype kMaxOrderProducts = 40;
    static constexpr qsizetype kMaxStockProducts = 80;

    static QList<ProdutoPos> read(const QString& reply, Reading reading);

    // What the stock screen lists of a stock reading: at most
    // kMaxStockProducts, and in inventory only those with stock.
    static QList<ProdutoPos> stockList(const QList<ProdutoPos>& read, bool inventory);
};

// The articles of a product-search reply, in reply order (Reading::articles).
QList<ProdutoPos> parseProdutosFromXml(const QString& reply);
