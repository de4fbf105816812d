/*
 * Builds invoice values by hand for tests to draw, with no calculation behind any amount: prices,
 * rates and totals are literal text, so related figures agree only if edited together. Two
 * functions fill a fresh invoice from nothing, and the third starts from the fiscal one and
 * replaces its lines. Each call returns its own object by value, so a test can alter the result
 * without affecting another. The functions are inline so that several test sources can include the
 * header without duplicate definitions.
 */
#pragma once

// Documents that the sheet and PDF tests draw.
#include "client/pos_invoice.h"

#include <QString>

namespace fixtures {

// A simplified invoice paid in two parts, with a detail, an exempt line, the
// ATCUD, the QR code and both fiscal footers.
inline PosInvoice fiscalDocument() {
    PosInvoice invoice;
    invoice.company = {.name = QStringLiteral("Mercearia Boa Vida"),
                       .address = QStringLiteral("Largo do Carmo 3, Porto"),
                       .vatNumber = QStringLiteral("501234567")};
    invoice.customer = {.name = QStringLiteral("Ana Lopes"),
                        .vatNumber = QStringLiteral("123456789")};
    invoice.title = QStringLiteral("FATURA SIMPLIFICADA");
    invoice.documentType = QStringLiteral("FS");
    invoice.number = QStringLiteral("22");
    invoice.uniqueId = QStringLiteral("FS B/22");
    invoice.date = QDateTime(QDate(2024, 5, 1), QTime(12, 30));
    // Line totals are gross: 1,60 + 13,50 = 15,10, the document total. The texts vary on purpose
    // of coverage: comma and point decimals, an empty reference, and a detail with stray
    // separators and spaces around its words. Designated initialisers must follow the order in
    // which the struct declares its members.
    invoice.items = {
        {.reference = QStringLiteral("CAF01"),
         .description = QStringLiteral("Café expresso"),
         .quantity = QStringLiteral("2"),
         .unitPrice = QStringLiteral("0,80"),
         .vatRate = QStringLiteral("23"),
         .lineTotal = QStringLiteral("1,60"),
         .detail = QStringLiteral(" ;, Sem açúcar ;")},
        {.reference = QStringLiteral(""),
         .description = QStringLiteral("Água 1,5 L"),
         .quantity = QStringLiteral("1"),
         .unitPrice = QStringLiteral("13.5"),
         .vatRate = QStringLiteral("13.5"),
         .lineTotal = QStringLiteral("13,50"),
         .law = QStringLiteral("Art. 9.º do CIVA")},
    };
    // The bases add up to the net subtotal, 1,30 + 13,50 = 14,80, and the VAT amounts to 0,30;
    // together they give 15,10.
    invoice.taxSummary = {
        {.rate = QStringLiteral("23,00"),
         .base = QStringLiteral("1,30"),
         .vatAmount = QStringLiteral("0,30")},
        {.rate = QStringLiteral("0,00"),
         .law = QStringLiteral("M07"),
         .base = QStringLiteral("13,50"),
         .vatAmount = QStringLiteral("0,00")},
    };
    invoice.netSubtotal = QStringLiteral("14,80");
    invoice.taxes = QStringLiteral("0,30");
    invoice.total = QStringLiteral("15,10");
    invoice.atcud = QStringLiteral("ABCD1234-22");
    // Repeats the VAT numbers, date, unique id, ATCUD, taxes and total set above as plain text, so
    // a change to any of them must be made here too.
    invoice.qrText = QStringLiteral(
        "A:501234567*B:123456789*C:PT*D:FS*E:N*F:20240501*G:FS B/22*H:ABCD1234-22*I1:PT*"
        "I7:1,30*I8:0,30*N:0,30*O:15,10*Q:Zx81*R:1234");
    // The paid amount is set separately from the parts and cannot be their sum, since "abc" is not
    // a number.
    invoice.payment = PosInvoicePayment{.methodLabel = QStringLiteral("Vários"),
                                        .amountPaid = QStringLiteral("15,10"),
                                        .status = QStringLiteral("Pago"),
                                        .parts = {{.typeCode = QStringLiteral("1"),
                                                   .methodLabel = QStringLiteral("Numerário"),
                                                   .amount = QStringLiteral("12.5")},
                                                  {.typeCode = QStringLiteral("3"),
                                                   .methodLabel = QStringLiteral("Cartão"),
                                                   .amount = QStringLiteral("abc")}}};
    invoice.certificationText = QStringLiteral("Processado por programa certificado n.º 1234/AT");
    invoice.atSubmissionText = QStringLiteral("Enviado para a AT às 2024-05-01 12:31:02");
    return invoice;
}

// A delivery note: no tax rows, nothing to pay, no QR code.
inline PosInvoice deliveryNote() {
    PosInvoice invoice;
    invoice.company = {.name = QStringLiteral("Mercearia Boa Vida")};
    invoice.title = QStringLiteral("TALAO DE ENTREGA");
    invoice.documentType = QStringLiteral("TL");
    invoice.number = QStringLiteral("TL 1/7");
    invoice.date = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
    invoice.items = {{.reference = QStringLiteral("P1"),
                      .description = QStringLiteral("Pão"),
                      .quantity = QStringLiteral("3"),
                      .unitPrice = QStringLiteral("0,00"),
                      .lineTotal = QStringLiteral("0,00")}};
    // Zero amounts are given as "0,00", not left empty. The payment, ATCUD and QR text are never
    // assigned and keep their defaults.
    invoice.netSubtotal = QStringLiteral("0,00");
    invoice.taxes = QStringLiteral("0,00");
    invoice.total = QStringLiteral("0,00");
    return invoice;
}

// The fiscal document with `count` items.
inline PosInvoice longDocument(int count) {
    PosInvoice invoice = fiscalDocument();
    // Must be a copy, not a reference, because clearing the list destroys the element it came
    // from.
    const PosInvoiceItem item = invoice.items.first();
    invoice.items.clear();
    for (int i = 0; i < count; ++i) {
        PosInvoiceItem line = item;
        // Pads to at least two digits: i = 0 gives "A01", i = 99 gives "A100". Totals and tax rows
        // stay those of the two-line invoice, whatever the count; zero or less leaves no items.
        line.reference = QStringLiteral("A%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        invoice.items.append(line);
    }
    return invoice;
}

}  // namespace fixtures
