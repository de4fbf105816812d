#pragma once

#include <QList>
#include <QString>

// The company that issued a document.
struct PosInvoiceCompany {
    QString name{};
    QString address{};
    QString vatNumber{};
    // The company's header as HTML, "" when it has none.
    QString header{};

    // The lines that open a rendered document: the header as plain lines, or,
    // without a header, the name, the address and the VAT number.
    QList<QString> displayHeaderLines() const;

    friend bool operator==(const PosInvoiceCompany&, const PosInvoiceCompany&) = default;
};
