/*
 * Turns an invoice or a list of report lines into the ESC/POS bytes of one ticket. Each ticket
 * creates its own generator, takes the reset first, appends the body and closes with a feed and
 * the cut. That order matters because a line may leave out its font or code table and rely on what
 * was selected before it. On 80 mm paper the invoice is laid out here section by section; on 58 mm
 * paper a formatter supplies finished lines, and this code adds the styles, the QR code and the
 * total. Both layouts share the total row and the QR sizing.
 */
#include "documents/thermal_ticket_builder.h"

#include "documents/pos_document_rules.h"
#include "documents/pos_invoice_portugal_text_formatter.h"
#include "settings/build_settings.h"

#include <algorithm>

namespace {

using Rules = PosDocumentRules;

// The styles below name this table, except kPlain, which leaves the table already selected in
// force.
const QString kCp1252 = QStringLiteral("CP1252");

// The styles of the tickets. A style without a font keeps the one in force.
const EscPosStyle kCentredBold{.align = EscPosAlign::center, .bold = true, .codeTable = kCp1252};
const EscPosStyle kCentred{.align = EscPosAlign::center, .codeTable = kCp1252};
const EscPosStyle kSmallCentred{
    .align = EscPosAlign::center, .font = EscPosFont::b, .codeTable = kCp1252};
const EscPosStyle kLeft{.codeTable = kCp1252};
const EscPosStyle kLeftBold{.bold = true, .codeTable = kCp1252};
const EscPosStyle kRight{.align = EscPosAlign::right, .codeTable = kCp1252};
const EscPosStyle kRightBold{.align = EscPosAlign::right, .bold = true, .codeTable = kCp1252};
const EscPosStyle kSmallLeft{.font = EscPosFont::b, .codeTable = kCp1252};
const EscPosStyle kSmallLeftBold{.bold = true, .font = EscPosFont::b, .codeTable = kCp1252};
const EscPosStyle kTotalLabel{.bold = true, .doubleHeight = true, .codeTable = kCp1252};
const EscPosStyle kTotalAmount{
    .align = EscPosAlign::right, .bold = true, .doubleHeight = true, .codeTable = kCp1252};
const EscPosStyle kPlain{};

// A row column; rows here are multi-line unless said otherwise.
EscPosColumn column(const QString& text, int width, const EscPosStyle& style) {
    // The widths in a row of this builder add up to 12, as in 6 + 6, 4 + 4 + 4 or 1 + 4 + 6 + 1;
    // keep that sum when changing a row.
    return {text, width, style};
}

// An absent value and one made of blanks both come out empty, so a single isEmpty test covers the
// two.
QString trimmed(const std::optional<QString>& text) {
    return text.value_or(QString()).trimmed();
}

QByteArray ending(EscPosGenerator& generator) {
    QByteArray out = generator.feed(3);
    out += generator.cut();
    return out;
}

}  // namespace

// Lines go out as given, without wrapping or trimming here. An empty list still yields a ticket:
// the reset, the feed and the cut.
QByteArray ThermalTicketBuilder::_buildTextTicket(const QList<QString>& lines,
                                                  PrinterPaperSize paper) {
    EscPosGenerator generator(paper);
    QByteArray out = generator.reset();
    // The report lays its lines out at 42 characters on 58 mm paper, which only
    // font B holds; the first line selects it and the code table for all.
    EscPosStyle style = kPlain;
    style.codeTable = kCp1252;
    if (paper == PrinterPaperSize::mm58) {
        style.font = EscPosFont::b;
    }
    for (const QString& line : lines) {
        out += generator.text(line, style);
        // From the second line on, neither font nor code table is named, so both carry over from
        // the first line.
        style = kPlain;
    }
    out += ending(generator);
    return out;
}

QString ThermalTicketBuilder::_decimalText(const QString& amount) {
    return _parseNumber(amount).moneyText();
}

// With the input 1.234,5 the result is "1234,50 EUR".
QString ThermalTicketBuilder::_amountText(const QString& amount) {
    return _decimalText(amount) + QStringLiteral(" EUR");
}

// The one place where the amounts of an invoice turn from text into numbers, both for printing
// them and for testing whether a discount or fee is positive.
PosDocumentAmount ThermalTicketBuilder::_parseNumber(const QString& amount) {
    return PosDocumentAmount::read(amount);
}

QByteArray ThermalTicketBuilder::_buildInvoiceTicket(const PosInvoice& invoice,
                                                     PrinterPaperSize paper,
                                                     PosDocumentLanguage language) {
    EscPosGenerator generator(paper);
    QByteArray out = generator.reset();
    // The body is built with the generator that produced the reset, so generator and printer start
    // from the same state. A paper other than 80 mm takes the 58 mm layout.
    out += paper == PrinterPaperSize::mm80 ? _buildInvoiceTicket80(generator, invoice, language)
                                           : _buildInvoiceTicket58(generator, invoice, language);
    out += ending(generator);
    return out;
}

// Appends the sections in printing order: company, title, customer, items, notes, taxes and
// totals, codes, footer. A delivery note skips the taxes, totals and payment. The caller adds the
// reset and the cut.
QByteArray ThermalTicketBuilder::_buildInvoiceTicket80(EscPosGenerator& g,
                                                       const PosInvoice& invoice,
                                                       PosDocumentLanguage language) {
    const PosInvoiceLabels labels(language);
    // Besides adding a second title and total label, this switches some headings from fixed
    // Portuguese words to the words of the labels.
    const bool second = language != PosDocumentLanguage::none;
    const auto law = [&labels](const QString& text) {
        return labels.law() + QStringLiteral(": ") + text;
    };
    QByteArray out;

    const QList<QString> header = invoice.company.displayHeaderLines();
    for (qsizetype i = 0; i < header.size(); ++i) {
        out += g.text(header[i].trimmed(), i == 0 ? kCentredBold : kCentred);
    }
    out += g.rule();
    const QString title = Rules::ticketTitle(invoice);
    out += g.text(title, kCentredBold);
    if (second) {
        const QString secondTitle = labels.documentTitle(title).trimmed();
        // Case is ignored, so a title whose translation differs just in capitals is printed once.
        if (!secondTitle.isEmpty() && secondTitle.compare(title, Qt::CaseInsensitive) != 0) {
            out += g.text(secondTitle, kCentredBold);
        }
    }
    if (Rules::isTablePreview(invoice)) {
        out += g.text(QStringLiteral("NAO E DOCUMENTO FISCAL"), kSmallCentred);
    }
    if (Rules::hasValue(invoice.uniqueId)) {
        out += g.text(QStringLiteral("Documento: ") + invoice.uniqueId, kLeft);
    }
    out += g.text(labels.date() + QStringLiteral(": ") + Rules::formatDate(invoice.date), kLeft);
    if (Rules::shouldShowTableNumber(invoice.table)) {
        out += g.text(QStringLiteral("Mesa/Comanda: ") + trimmed(invoice.table), kLeft);
    }
    out += g.rule();

    out += g.text(labels.customerSection(), kLeftBold);
    out += g.text(invoice.customer.displayName().toUpper(), kLeftBold);
    if (Rules::hasValue(invoice.customer.vatNumber)) {
        out += g.text(QStringLiteral("NIF: ") + invoice.customer.vatNumber.trimmed(), kLeft);
    }
    // Origin and reason are tested separately: a credit note that lacks one still prints the
    // other.
    if (Rules::isCreditNote(invoice)) {
        if (Rules::hasValue(invoice.originDocument)) {
            out += g.text(QStringLiteral("DOCUMENTO DE ORIGEM"), kLeftBold);
            out += g.text(invoice.originDocument.trimmed(), kLeft);
        }
        if (Rules::hasValue(invoice.creditReason)) {
            out += g.text(QStringLiteral("Motivo: ") + invoice.creditReason.trimmed(), kLeft);
        }
    }
    out += g.rule();

    // A delivery note shows quantities but no prices, VAT or totals. The flag is used twice: for
    // each item and for the whole block of amounts further down.
    const bool deliveryNote = Rules::isDeliveryNote(invoice);
    // No translation without a second language.
    const auto tq = _translatedLabel(labels, QStringLiteral("invoiceQty"), QStringLiteral("Qtd."));
    // The comparison uses the accented word, while the rows below print "Preco"; a label reading
    // "PREÇO" therefore counts as no translation and adds no row.
    const auto tp =
        _translatedLabel(labels, QStringLiteral("invoicePrice"), QStringLiteral("Preço"));
    const auto tv = _translatedLabel(labels, QStringLiteral("invoiceVat"), QStringLiteral("IVA"));
    const auto ta =
        _translatedLabel(labels, QStringLiteral("invoiceAmount"), QStringLiteral("Valor"));
    for (const PosInvoiceItem& item : invoice.items) {
        const QString reference = item.reference.trimmed();
        const QString description = item.description.trimmed();
        // Reference "A1" with description "Café" prints "A1 - Café"; without a reference the
        // description stands alone, with no stray dash.
        out += g.text(
            reference.isEmpty() ? description : reference + QStringLiteral(" - ") + description,
            kLeftBold);
        const QString quantity = _decimalText(item.quantity);
        if (deliveryNote) {
            out += g.text(QStringLiteral("Qtd. ") + quantity, kLeft);
            if (tq) {
                out += g.text(*tq + u' ' + quantity, kLeft);
            }
        } else {
            const QString price = _decimalText(item.unitPrice);
            const QString rate = _decimalText(item.vatRate) + u'%';
            const QString total = _decimalText(item.lineTotal);
            out += g.row({column(QStringLiteral("Qtd. ") + quantity, 6, kLeft),
                          column(QStringLiteral("Preco ") + price, 6, kRight)});
            // One differing label is enough for a second row. The other falls back to Portuguese
            // so that both columns stay filled: with tq "Qty" and no tp, the row reads "Qty 2,00"
            // and "Preco 1,50".
            if (tq || tp) {
                out +=
                    g.row({column(tq.value_or(QStringLiteral("Qtd.")) + u' ' + quantity, 6, kLeft),
                           column(tp.value_or(QStringLiteral("Preco")) + u' ' + price, 6, kRight)});
            }
            out += g.row({column(QStringLiteral("IVA ") + rate, 6, kLeft),
                          column(QStringLiteral("Valor ") + total, 6, kRightBold)});
            // Same rule as for quantity and price, but decided separately, so an item can have a
            // translated row for one pair and none for the other.
            if (tv || ta) {
                out += g.row(
                    {column(tv.value_or(QStringLiteral("IVA")) + u' ' + rate, 6, kLeft),
                     column(ta.value_or(QStringLiteral("Valor")) + u' ' + total, 6, kRightBold)});
            }
        }
        // Emptiness is tested after cleaning, so a value that cleans down to nothing leaves no
        // blank line on the ticket.
        const QString detail = Rules::cleanValue(item.detail);
        if (!detail.isEmpty()) {
            out += g.text(detail, kSmallLeft);
        }
        const QString itemLaw = Rules::cleanValue(item.law);
        if (!itemLaw.isEmpty()) {
            out += g.text(law(itemLaw), kSmallLeft);
        }
    }

    if (Rules::hasValue(invoice.observations)) {
        out += _shortRule(g);
        out += g.text(QStringLiteral("Obs.: ") + invoice.observations.trimmed(), kLeft);
        out += g.rule();
    }

    // Everything up to the short rule after the total belongs to this block, so a delivery note
    // goes from its items and notes straight to the codes and footer.
    if (!deliveryNote) {
        if (!invoice.taxSummary.isEmpty()) {
            out += _shortRule(g);
            out += g.text(second ? labels.taxSummarySection() : QStringLiteral("IVA"), kLeftBold);
            out += g.row({column(QStringLiteral("Incid."), 4, kLeftBold),
                          column(QStringLiteral("Taxa%"), 4, kRightBold),
                          column(QStringLiteral("IVA"), 4, kRightBold)});
            const auto taxable = _translatedLabel(labels, QStringLiteral("invoiceTaxable"),
                                                  QStringLiteral("Incidência"));
            const auto rate =
                _translatedLabel(labels, QStringLiteral("invoiceRate"), QStringLiteral("Taxa"));
            const auto vat =
                _translatedLabel(labels, QStringLiteral("invoiceVat"), QStringLiteral("IVA"));
            // The translated headings form one row, printed when at least one of the three
            // differs; the others repeat the Portuguese word to keep the columns aligned.
            if (taxable || rate || vat) {
                out += g.row({column(taxable.value_or(QStringLiteral("Incid.")), 4, kLeftBold),
                              column(rate.value_or(QStringLiteral("Taxa")) + u'%', 4, kRightBold),
                              column(vat.value_or(QStringLiteral("IVA")), 4, kRightBold)});
            }
            for (const PosInvoiceTaxSummary& tax : invoice.taxSummary) {
                // The rate goes out as a bare number, such as 23,00, because the column heading
                // already carries the percent sign.
                out += g.row({column(_decimalText(tax.base), 4, kLeft),
                              column(_decimalText(tax.rate), 4, kRight),
                              column(_decimalText(tax.vatAmount), 4, kRight)});
                const QString taxLaw = Rules::cleanValue(tax.law);
                if (!taxLaw.isEmpty()) {
                    out += g.text(law(taxLaw), kSmallLeft);
                }
            }
            out += g.feed(1);
        }
        // The gross amount is useful just next to a discount, so both rows appear together or not
        // at all; a discount of 0 leaves the subtotal as the first row.
        if (_parseNumber(invoice.discounts).isPositive()) {
            out += _amountRow80(g, QStringLiteral("Total bruto"), invoice.grossSubtotal);
            out += _amountRow80(g, QStringLiteral("Descontos"), invoice.discounts);
        }
        out += _amountRow80(g, second ? labels.subtotal() : QStringLiteral("Sub Total"),
                            invoice.netSubtotal);
        out += _amountRow80(g, second ? labels.taxes() : QStringLiteral("IVA"), invoice.taxes);
        if (_parseNumber(invoice.serviceFee).isPositive()) {
            out += _amountRow80(g, QStringLiteral("Taxa servico"), invoice.serviceFee);
        }
        if (invoice.payment) {
            const PosInvoicePayment& payment = *invoice.payment;
            out += _shortRule(g);
            out += g.text(labels.paymentSection(), kLeftBold);
            // A payment without parts names its single method in one line. With parts, each gets a
            // row with its own amount, and the method label of the payment itself is not printed.
            if (payment.parts.isEmpty()) {
                // kPlain sets no code table or font, so this line depends on the heading above
                // having selected them.
                out += g.text(
                    labels.paymentMethod() + QStringLiteral(": ") + payment.methodLabel.trimmed(),
                    kPlain);
            } else {
                for (const PosInvoicePaymentPart& part : payment.parts) {
                    out += g.row({column(part.methodLabel.trimmed(), 6, kLeft),
                                  column(_decimalText(part.amount), 6, kRight)});
                }
            }
            out += g.row({column(labels.paidAmount(), 6, kLeft),
                          column(_decimalText(payment.amountPaid), 6, kRight)});
            out += g.text(labels.paymentStatus() + QStringLiteral(": ") + payment.status.trimmed(),
                          kPlain);
        }
        // Shared with the 58 mm layout despite its name: the row is defined by column shares, not
        // by a number of characters.
        out += _totalRow58(g, invoice);
        if (second) {
            // The total row is fixed in Portuguese, so the second language gets its label on a
            // line below, unless it is missing or also reads "TOTAL EUR" in whatever case.
            const QString totalLabel = trimmed(labels.invoice(QStringLiteral("invoiceTotalEur")));
            if (!totalLabel.isEmpty() && totalLabel.toUpper() != QStringLiteral("TOTAL EUR")) {
                out += g.text(totalLabel, kCentredBold);
            }
        }
        out += _shortRule(g);
    }

    if (Rules::hasValue(invoice.atcud)) {
        out += g.text(Rules::atcudLine(*invoice.atcud), kCentredBold);
    }
    if (Rules::hasValue(invoice.qrText)) {
        out += g.qrCode(*invoice.qrText, _qrSize(invoice, g.paper()), EscPosQrLevel::l);
    }
    // The invoice's text decides whether these lines appear; their wording comes from the
    // formatter, which receives just the width.
    if (Rules::hasValue(invoice.certificationText)) {
        // The helpers centre with blanks; the printer centres what is left.
        for (const QString& line : PosInvoicePortugalTextFormatter::footerCertificationLines(48)) {
            out += g.text(line.trimmed(), kSmallCentred);
        }
    }
    if (Rules::hasValue(invoice.atSubmissionText)) {
        for (const QString& line : PosInvoicePortugalTextFormatter::footerAtSubmissionLines(
                 invoice.atSubmissionText, 48, true)) {
            out += g.text(line.trimmed(), kSmallCentred);
        }
    }
    const QString emitter = Rules::emitterName(invoice.company);
    if (Rules::hasValue(emitter)) {
        out += _footerText(g, QStringLiteral("Emitente: ") + emitter);
    }
    if (Rules::hasValue(invoice.company.vatNumber)) {
        out += _footerText(
            g, QStringLiteral("NIF do emitente: ") + invoice.company.vatNumber.trimmed());
    }
    if (Rules::hasValue(invoice.company.address)) {
        out += _footerText(g, invoice.company.address.trimmed());
    }
    if (Rules::hasValue(invoice.footer)) {
        out += _footerText(g, invoice.footer);
    }
    out += _footerText(g, QLatin1Char('@') + BuildSettings::instance().makerDomain);
    return out;
}

// Walks the formatter's lines in order. Text is printed as laid out, while the QR and total kinds
// are markers, replaced here by the symbol and the large total row, since neither can be expressed
// as a plain line.
QByteArray ThermalTicketBuilder::_buildInvoiceTicket58(EscPosGenerator& g,
                                                       const PosInvoice& invoice,
                                                       PosDocumentLanguage language) {
    QByteArray out;
    for (const auto& line : PosInvoicePortugalTextFormatter::formatLines(invoice, language)) {
        switch (line.kind) {
            case PosTicketTextLine::Kind::qrCode:
                // The marker alone is not enough: without QR text it prints nothing, and the lines
                // around it close up.
                if (Rules::hasValue(invoice.qrText)) {
                    out += g.qrCode(*invoice.qrText, _qrSize(invoice, g.paper()), EscPosQrLevel::l);
                }
                break;
            case PosTicketTextLine::Kind::total:
                out += _totalRow58(g, invoice);
                break;
            case PosTicketTextLine::Kind::text:
                // Untrimmed: the leading blanks centre the line in its 32 columns.
                out += g.text(line.text, _styles58(line.text.trimmed()));
                break;
        }
    }
    return out;
}

// The empty columns at both ends act as margins: 1 + 4 + 6 + 1 makes the full 12, with the amount
// given more room than the label.
QByteArray ThermalTicketBuilder::_totalRow58(EscPosGenerator& g, const PosInvoice& invoice) {
    return g.row({column(QString(), 1, kLeft), column(QStringLiteral("TOTAL"), 4, kTotalLabel),
                  column(_amountText(invoice.total), 6, kTotalAmount), column(QString(), 1, kLeft)},
                 EscPosRowMode::singleLine);
}

QByteArray ThermalTicketBuilder::_amountRow80(EscPosGenerator& g, const QString& label,
                                              const QString& amount) {
    return g.row({column(label, 6, kLeft), column(_decimalText(amount), 6, kRight)},
                 EscPosRowMode::singleLine);
}

QByteArray ThermalTicketBuilder::_shortRule(EscPosGenerator& g) {
    return g.text(QString(24, u'-'), kSmallCentred);
}

QByteArray ThermalTicketBuilder::_footerText(EscPosGenerator& g, const QString& text) {
    return g.text(text, kSmallCentred);
}

// Picks bold by the wording of the line, so a heading changed in the formatter must be changed
// here too. Matching is case-sensitive. "IVA" has to be the whole line, which keeps "IVA 23%"
// light, while "ATCUD:" matches as a start whatever code follows.
EscPosStyle ThermalTicketBuilder::_styles58(const QString& trimmedLine) {
    static const QList<QString> boldStarts{QStringLiteral("CLIENTE"),
                                           QStringLiteral("RESUMO DE IMPOSTOS"),
                                           QStringLiteral("PAGAMENTO"), QStringLiteral("ATCUD:")};
    const bool bold = std::any_of(boldStarts.begin(), boldStarts.end(),
                                  [&trimmedLine](const QString& start) {
                                      return trimmedLine.startsWith(start);
                                  }) ||
                      trimmedLine == QStringLiteral("IVA") ||
                      trimmedLine == QStringLiteral("FATURA SIMPLIFICADA");
    return bold ? kSmallLeftBold : kSmallLeft;
}

// Divides the dots of the paper by the modules of the symbol, rounding down, then limits the
// result. With 384 dots, 129 modules give 2, a symbol of 258 dots; 29 modules would give 13, cut
// to the limit of 8 or 6.
int ThermalTicketBuilder::_qrSize(const PosInvoice& invoice, PrinterPaperSize paper) {
    const int largest = invoice.documentType.trimmed().toUpper() == QStringLiteral("VM") ? 6 : 8;
    // The symbol is measured at the same error correction level that both layouts print with; a
    // different level could change its number of modules and spoil the fit.
    const int modules =
        EscPosGenerator::qrModules(invoice.qrText.value_or(QString()), EscPosQrLevel::l);
    // Returning here also keeps the division below from dividing by zero.
    if (modules == 0) {
        return largest;
    }
    // A symbol wider than the head does not print whole. Shrunk to fit, one
    // still spans the 30 mm (240 dots) a fiscal QR code needs: the narrowest,
    // version 28 at 2 dots on 58 mm paper, spans 258.
    return std::clamp(EscPosGenerator::paperDots(paper) / modules, 1, largest);
}

// Returns nothing for a missing, blank or identical label, so callers can test the result to
// decide on a row and use value_or to fill it. Against "IVA", the label "iva" gives nothing and "
// VAT " gives "VAT".
std::optional<QString> ThermalTicketBuilder::_translatedLabel(const PosInvoiceLabels& labels,
                                                              const QString& key,
                                                              const QString& portuguese) {
    const QString text = trimmed(labels.invoice(key));
    if (text.isEmpty() || text.compare(portuguese, Qt::CaseInsensitive) == 0) {
        return std::nullopt;
    }
    return text;
}
