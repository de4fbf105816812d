/*
 * Builds a ticket as a flat list of text lines on a grid of 32 columns, where cutting, padding and
 * wrapping do the work of a layout. formatLines makes one TicketText per call, and its build runs
 * header, customer, items, totals, payment and footers in print order. Those parts append to one
 * shared list, which is also read back so that two separators never follow each other. The helpers
 * above the class keep no state and measure in characters. The fiscal check stands apart:
 * formatting does not run it, so code that prints must call validateFiscalPrint itself.
 */
#include "documents/pos_invoice_portugal_text_formatter.h"

#include "documents/pos_document_amount.h"
#include "documents/pos_document_rules.h"
#include "documents/pos_invoice_labels.h"
#include "foundation/pos_exception.h"
#include "settings/build_settings.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

using Rules = PosDocumentRules;
using Line = PosTicketTextLine;
using Lines = QList<PosTicketTextLine>;

constexpr int kWidth = PosInvoicePortugalTextFormatter::kWidth;
// An amount line is 18 columns of label and 14 of value, together the full 32; an item row is two
// cells of 16.
constexpr int kLabelColumns = 18;
constexpr int kValueColumns = kWidth - kLabelColumns;
constexpr int kCellColumns = kWidth / 2;

const QString kAtOpening = QStringLiteral("Enviado para a AT às");

// --- widths in characters, not UTF-16 units -------------------------------

qsizetype charCount(const QString& text) {
    // Counts each unit except a high surrogate followed by its low one, so a pair adds one and a
    // lone surrogate still counts. A letter and an emoji are three units and give 2.
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text.at(i).isHighSurrogate() && i + 1 < text.size() &&
              text.at(i + 1).isLowSurrogate())) {
            ++count;
        }
    }
    return count;
}

// The first `count` characters; a surrogate pair is never split.
QString firstChars(const QString& text, qsizetype count) {
    // i moves in UTF-16 units while taken counts characters. A text shorter than count comes back
    // whole, and a count of zero or less gives an empty string.
    qsizetype i = 0;
    for (qsizetype taken = 0; i < text.size() && taken < count; ++taken) {
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

// What firstChars leaves over for the same count, so the two pieces joined give the text back
// exactly.
QString dropChars(const QString& text, qsizetype count) {
    return text.mid(firstChars(text, count).size());
}

QString blanks(qsizetype count) {
    return QString(std::max<qsizetype>(count, 0), QLatin1Char(' '));
}

// --- primitives ----------------------------------------------------------

QString _center(const QString& text, int width) {
    // Pads on the left only, and an odd blank is lost to the right: 3 characters in 32 columns get
    // 29 / 2 = 14 blanks. Longer text is cut, so text that must stay whole has to be wrapped
    // first.
    const QString cut = firstChars(text, width);
    return blanks((width - charCount(cut)) / 2) + cut;
}

// Fills lines greedily with whole words. Runs of whitespace, line breaks included, count as one
// blank, so breaks in the source text do not survive.
QStringList _wrap(const QString& text) {
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QStringList words = text.trimmed().split(whitespace, Qt::SkipEmptyParts);
    // Blank text still gives one empty line, so adding the result prints an empty row instead of
    // nothing.
    if (words.isEmpty()) {
        return {QString()};
    }
    QStringList lines;
    QString current;
    for (const QString& word : words) {
        // A word wider than the roll is cut into pieces of 32 after the line in progress is
        // closed, which keeps the order. A word of 70 characters gives 32, 32 and 6, and the next
        // word starts a new line instead of joining the 6.
        if (charCount(word) > kWidth) {
            if (!current.isEmpty()) {
                lines.append(current);
                current.clear();
            }
            for (QString rest = word; !rest.isEmpty(); rest = dropChars(rest, kWidth)) {
                lines.append(firstChars(rest, kWidth));
            }
            continue;
        }
        if (current.isEmpty()) {
            current = word;
        } else if (charCount(current) + 1 + charCount(word) <= kWidth) {
            current += QLatin1Char(' ') + word;
        } else {
            lines.append(current);
            current = word;
        }
    }
    if (!current.isEmpty()) {
        lines.append(current);
    }
    return lines;
}

// Wrapping comes first, so each line already fits and _center has nothing to cut.
QStringList _wrapCenter(const QString& text) {
    QStringList lines = _wrap(text);
    for (QString& line : lines) {
        line = _center(line, kWidth);
    }
    return lines;
}

QString _line() {
    return QString(kWidth, QLatin1Char('-'));
}

// Judges by the text alone, not by who added it: a company header line of six or more dashes also
// counts as a rule, and the separator after it is then left out.
bool _isRule(const QString& line) {
    const QString trimmed = line.trimmed();
    return trimmed.size() >= 6 && std::all_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) {
               return c == QLatin1Char('-') || c == QLatin1Char('=');
           });
}

// The result is exactly width characters, cut or padded, which is what lets cells be joined into
// aligned columns.
QString _left(const QString& text, int width) {
    const QString cut = firstChars(text, width);
    return cut + blanks(width - charCount(cut));
}

QString _right(const QString& text, int width) {
    const QString cut = firstChars(text, width);
    return blanks(width - charCount(cut)) + cut;
}

// A blank value reads "0,00"; anything else passes as written, without being parsed or rounded.
// Quantities and rates go through here as well as money.
QString _display(const QString& value) {
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("0,00") : trimmed;
}

// The currency takes its share of the 14 value columns: "12,30" becomes "12,30 EUR", 9 characters
// with 5 blanks before them.
QString _amount(const QString& label, const QString& value, bool currency = false) {
    QString shown = _display(value);
    if (currency) {
        shown += QStringLiteral(" EUR");
    }
    return _left(label, kLabelColumns) + _right(shown, kValueColumns);
}

QString _formatDate(const QDateTime& date) {
    return Rules::formatDate(date);
}

bool _isPositive(const QString& amount) {
    return Rules::isPositive(amount);
}

QString _documentTitle(const PosInvoice& invoice) {
    return Rules::ticketTitle(invoice);
}

QString _documentLabel(const PosInvoice& invoice) {
    return Rules::documentLabel(invoice);
}

bool _shouldShowTableNumber(const std::optional<QString>& table) {
    return Rules::shouldShowTableNumber(table);
}

QString _customerName(const PosInvoice& invoice) {
    return PosInvoiceCustomer::normalizeName(invoice.customer.name, invoice.customer.vatNumber)
        .toUpper();
}

QString _emitterName(const PosInvoice& invoice) {
    return Rules::emitterName(invoice.company);
}

QString _atcudLine(const QString& atcud) {
    return Rules::atcudLine(atcud);
}

// The columns are 12, 8 and 12, and addTaxSummary lays out its rows with the same numbers, so
// change both together. The percent sign is part of the 8.
QString _taxHeader(const QString& taxable, const QString& rate, const QString& vat) {
    return _left(taxable, 12) + _right(rate + QLatin1Char('%'), 8) + _right(vat, 12);
}

// A left cell of an item row: cut to 16, padded on the right; a right cell
// padded on the left.
QString itemRow(const QString& left, const QString& right) {
    return _left(left, kCellColumns) + _right(right, kCellColumns);
}

// --- the ticket ----------------------------------------------------------

class TicketText {
  public:
    explicit TicketText(PosDocumentLanguage language)
        : m_labels(language), m_second(language != PosDocumentLanguage::none) {}

    // Call it once per object: m_lines is not emptied, so a second call would return the first
    // ticket's lines ahead of its own.
    Lines build(const PosInvoice& invoice);

  private:
    void add(const QString& text, Line::Kind kind = Line::Kind::text) {
        m_lines.append(Line{.kind = kind, .text = text});
    }
    void add(const QStringList& texts) {
        for (const QString& text : texts) {
            add(text);
        }
    }
    // Lets each section ask for a separator without knowing what came before. The rule that closes
    // the observations, for example, also serves as the one that opens the tax summary.
    void _addRuleLine() {
        if (m_lines.isEmpty() || !_isRule(m_lines.last().text)) {
            add(_line());
        }
    }
    // A label of up to 18 characters shares one line with its value. A longer one, or any with
    // splitBilingual, is split at " / ": "TOTAL / GESAMT" prints "TOTAL" with the amount and then
    // "/ GESAMT" below. Without the flag its 14 characters would stay on one line.
    void _addAmount(const QString& label, const QString& value, bool currency = false,
                    bool splitBilingual = false, Line::Kind kind = Line::Kind::text) {
        if (!splitBilingual && charCount(label) <= kLabelColumns) {
            add(_amount(label, value, currency), kind);
            return;
        }
        const QStringList parts = label.split(QStringLiteral(" / "));
        add(_amount(parts.first(), value, currency), kind);
        // The translations carry neither the amount nor the kind, so a total is marked on its
        // first line alone.
        for (qsizetype i = 1; i < parts.size(); ++i) {
            add(_wrap(QStringLiteral("/ ") + parts.at(i)));
        }
    }
    void _addWrappedLabel(const QString& label, const QString& value) {
        add(_wrap(label + QStringLiteral(": ") + value));
    }
    // D(pt, key): the Portuguese word and its translation.
    QString dual(const QString& portuguese, const QString& key) const {
        return PosInvoiceLabels::dual(portuguese, m_labels.invoice(key));
    }
    // Gives none when the translation is blank or merely repeats the Portuguese word, so that
    // callers can tell whether a second row would say anything new. dual cannot tell them that, as
    // it always returns a text.
    std::optional<QString> _translatedLabel(const QString& key, const QString& portuguese) const {
        const QString text = m_labels.invoice(key).value_or(QString()).trimmed();
        if (text.isEmpty() || text.compare(portuguese, Qt::CaseInsensitive) == 0) {
            return std::nullopt;
        }
        return text;
    }

    void addHeader(const PosInvoice& invoice);
    void addCustomer(const PosInvoice& invoice);
    void addItem(const PosInvoiceItem& item, bool deliveryNote);
    void addTaxSummary(const PosInvoice& invoice);
    void addPayment(const PosInvoicePayment& payment);
    void addFooters(const PosInvoice& invoice);

    PosInvoiceLabels m_labels;
    // Besides adding second rows and titles, this picks the wording of some Portuguese labels:
    // "Sub Total" without a second language, "Subtotal" with one.
    bool m_second;
    // The ticket so far, in print order. _addRuleLine looks at the last entry, so the order of
    // additions decides which rules appear.
    Lines m_lines;
};

void TicketText::addHeader(const PosInvoice& invoice) {
    for (const QString& headerLine : invoice.company.displayHeaderLines()) {
        for (const QString& line : _wrap(headerLine)) {
            add(_center(line, kWidth));
        }
    }
    _addRuleLine();
    const QString title = _documentTitle(invoice);
    add(_wrapCenter(title));
    // documentTitle returns titles other than the simplified invoice unchanged, and the comparison
    // keeps those from being printed twice.
    if (m_second) {
        const QString second = m_labels.documentTitle(title).trimmed();
        if (!second.isEmpty() && second.compare(title, Qt::CaseInsensitive) != 0) {
            add(_wrapCenter(second));
        }
    }
    // validateFiscalPrint lets a table preview pass without its checks; this line tells the reader
    // that the paper is not a fiscal document.
    if (Rules::isTablePreview(invoice)) {
        add(_center(QStringLiteral("NAO E DOCUMENTO FISCAL"), kWidth));
    }
    _addRuleLine();
    _addWrappedLabel(QStringLiteral("Documento"), _documentLabel(invoice));
    _addWrappedLabel(dual(QStringLiteral("Data"), QStringLiteral("invoiceDate")),
                     _formatDate(invoice.date));
    // The table is dereferenced in the branch, so shouldShowTableNumber has to stay false when
    // there is none.
    if (_shouldShowTableNumber(invoice.table)) {
        add(QStringLiteral("Mesa/Comanda: ") + *invoice.table);
    }
    _addRuleLine();
}

void TicketText::addCustomer(const PosInvoice& invoice) {
    add(_wrap(dual(QStringLiteral("CLIENTE"), QStringLiteral("invoiceCustomer"))));
    add(_wrap(_customerName(invoice)));
    if (Rules::hasValue(invoice.customer.vatNumber)) {
        add(QStringLiteral("NIF: ") + invoice.customer.vatNumber);
    }
    // The origin document and the reason belong to credit notes; on other documents they are left
    // out even when filled in.
    if (Rules::isCreditNote(invoice)) {
        if (Rules::hasValue(invoice.originDocument)) {
            _addWrappedLabel(QStringLiteral("Doc. origem"), invoice.originDocument);
        }
        if (Rules::hasValue(invoice.creditReason)) {
            _addWrappedLabel(QStringLiteral("Motivo"), invoice.creditReason);
        }
    }
    _addRuleLine();
}

// Prints the heading, then the figures, then detail and law when present. A delivery note shows
// quantities without prices, rates or values; other documents pair the figures in two cells of 16
// columns.
void TicketText::addItem(const PosInvoiceItem& item, bool deliveryNote) {
    QStringList heading;
    // A reference is put before the description, as in "A12 - Mesa"; without one the description
    // stands alone, with no dash.
    if (Rules::hasValue(item.reference)) {
        heading.append(item.reference);
    }
    heading.append(item.description);
    add(_wrap(heading.join(QStringLiteral(" - "))));

    const QString quantity = _display(item.quantity);
    const std::optional<QString> tq =
        _translatedLabel(QStringLiteral("invoiceQty"), QStringLiteral("Qtd."));
    if (deliveryNote) {
        add(QStringLiteral("Qtd. ") + quantity);
        if (m_second && tq) {
            add(*tq + QLatin1Char(' ') + quantity);
        }
    } else {
        // The comparison uses "Preço" although the row prints "Preco": ignoring case does not make
        // ç equal to c, so the plain spelling would let the Portuguese word pass as a translation.
        const std::optional<QString> tp =
            _translatedLabel(QStringLiteral("invoicePrice"), QStringLiteral("Preço"));
        const std::optional<QString> tv =
            _translatedLabel(QStringLiteral("invoiceVat"), QStringLiteral("IVA"));
        const std::optional<QString> ta =
            _translatedLabel(QStringLiteral("invoiceAmount"), QStringLiteral("Valor"));
        const QString price = _display(item.unitPrice);
        const QString total = _display(item.lineTotal);
        // Tested on the raw value, because _display turns a missing rate into "0,00". An item
        // without a rate leaves the cell blank instead of claiming 0,00%, and its value stays in
        // the right half.
        const bool hasRate = Rules::hasValue(item.vatRate);
        const QString rate = _display(item.vatRate) + QLatin1Char('%');
        // "Qtd. 2" is padded to 16 columns and "Preco 1,50", 10 characters, gets 6 blanks before
        // it, so figures line up at the right edge from item to item.
        add(itemRow(QStringLiteral("Qtd. ") + quantity, QStringLiteral("Preco ") + price));
        // One translated word is enough for a second row; the other cell then falls back to
        // Portuguese, so that neither figure stands without a label.
        if (m_second && (tq || tp)) {
            add(itemRow(tq.value_or(QStringLiteral("Qtd.")) + QLatin1Char(' ') + quantity,
                        tp.value_or(QStringLiteral("Preco")) + QLatin1Char(' ') + price));
        }
        add(itemRow(hasRate ? QStringLiteral("IVA ") + rate : QString(),
                    QStringLiteral("Valor ") + total));
        if (m_second && (tv || ta)) {
            add(itemRow(
                hasRate ? tv.value_or(QStringLiteral("IVA")) + QLatin1Char(' ') + rate : QString(),
                ta.value_or(QStringLiteral("Valor")) + QLatin1Char(' ') + total));
        }
    }
    const QString detail = Rules::cleanValue(item.detail);
    if (!detail.isEmpty()) {
        add(_wrap(detail));
    }
    const QString law = Rules::cleanValue(item.law);
    if (!law.isEmpty()) {
        add(_wrap(dual(QStringLiteral("Lei"), QStringLiteral("invoiceLaw")) + QStringLiteral(": ") +
                  law));
    }
}

void TicketText::addTaxSummary(const PosInvoice& invoice) {
    _addRuleLine();
    add(_wrap(m_second
                  ? dual(QStringLiteral("RESUMO DE IMPOSTOS"), QStringLiteral("invoiceTaxSummary"))
                  : QStringLiteral("IVA")));
    add(_taxHeader(QStringLiteral("Incid."), QStringLiteral("Taxa"), QStringLiteral("IVA")));
    // The second heading row appears when at least one of its three words differs from the
    // Portuguese.
    if (m_second &&
        (_translatedLabel(QStringLiteral("invoiceTaxable"), QStringLiteral("Incidência")) ||
         _translatedLabel(QStringLiteral("invoiceRate"), QStringLiteral("Taxa")) ||
         _translatedLabel(QStringLiteral("invoiceVat"), QStringLiteral("IVA")))) {
        // Takes the table's text even where it equals the Portuguese, since each column of the row
        // needs a heading. The fallbacks are plain ASCII because QLatin1String reads one byte per
        // character, which would break an accented letter stored as UTF-8.
        const auto text = [this](const char* key, const char* fallback) {
            return m_labels.invoice(QLatin1String(key)).value_or(QLatin1String(fallback));
        };
        add(_taxHeader(text("invoiceTaxable", "Incidencia"), text("invoiceRate", "Taxa"),
                       text("invoiceVat", "IVA")));
    }
    for (const PosInvoiceTaxSummary& row : invoice.taxSummary) {
        // The rate is printed bare here; its percent sign stands in the heading.
        add(_left(_display(row.base), 12) + _right(_display(row.rate), 8) +
            _right(_display(row.vatAmount), 12));
        if (!Rules::cleanValue(row.law).isEmpty()) {
            add(_wrap(dual(QStringLiteral("Lei"), QStringLiteral("invoiceLaw")) +
                      QStringLiteral(": ") + row.law));
        }
    }
    // An empty row, not a rule, parts the table from the totals.
    add(QString());
}

void TicketText::addPayment(const PosInvoicePayment& payment) {
    _addRuleLine();
    add(_wrap(dual(QStringLiteral("PAGAMENTO"), QStringLiteral("invoicePayment"))));
    // A payment without parts names its one method. With parts, each gets its own line of method
    // and amount, and the method label is cut at 18 columns.
    if (payment.parts.isEmpty()) {
        _addWrappedLabel(dual(QStringLiteral("Forma"), QStringLiteral("invoicePaymentMethod")),
                         payment.methodLabel);
    } else {
        // Parts keep the payment screen's own writing ("5.10"); the ticket
        // shows them as money like every other amount.
        for (const PosInvoicePaymentPart& part : payment.parts) {
            add(_left(part.methodLabel, kLabelColumns) +
                _right(PosDocumentAmount::read(part.amount).moneyText(), kValueColumns));
        }
    }
    _addAmount(dual(QStringLiteral("Valor pago"), QStringLiteral("invoicePaidAmount")),
               payment.amountPaid);
    _addWrappedLabel(dual(QStringLiteral("Estado"), QStringLiteral("invoicePaymentStatus")),
                     payment.status);
}

void TicketText::addFooters(const PosInvoice& invoice) {
    if (Rules::hasValue(invoice.atcud)) {
        add(_wrapCenter(_atcudLine(*invoice.atcud)));
    }
    // One line holds the place of the whole code and is marked by its kind. The QR content is not
    // in the lines, so whoever draws it must take it from the invoice.
    if (Rules::hasValue(invoice.qrText)) {
        add(PosInvoicePortugalTextFormatter::kQrPlaceholder, Line::Kind::qrCode);
    }
    // The text acts as a switch: when it has a value the two fixed lines are printed, not the text
    // itself.
    if (Rules::hasValue(invoice.certificationText)) {
        add(PosInvoicePortugalTextFormatter::footerCertificationLines(kWidth));
    }
    if (Rules::hasValue(invoice.atSubmissionText)) {
        add(PosInvoicePortugalTextFormatter::footerAtSubmissionLines(invoice.atSubmissionText,
                                                                     kWidth));
    }
    const QString emitter = _emitterName(invoice);
    if (Rules::hasValue(emitter)) {
        add(_wrapCenter(QStringLiteral("Emitente: ") + emitter));
    }
    if (Rules::hasValue(invoice.company.vatNumber)) {
        add(_wrapCenter(QStringLiteral("NIF do emitente: ") + invoice.company.vatNumber));
    }
    if (Rules::hasValue(invoice.company.address)) {
        add(_wrapCenter(invoice.company.address));
    }
    // Added without a test, so a blank footer leaves one empty row above the last line.
    add(_wrapCenter(invoice.footer));
    add(_center(QLatin1Char('@') + BuildSettings::instance().makerDomain, kWidth));
}

Lines TicketText::build(const PosInvoice& invoice) {
    addHeader(invoice);
    addCustomer(invoice);
    // A delivery note goes from its items and observations straight to the footers, skipping
    // taxes, totals and payment.
    const bool deliveryNote = Rules::isDeliveryNote(invoice);
    for (const PosInvoiceItem& item : invoice.items) {
        addItem(item, deliveryNote);
    }
    if (Rules::hasValue(invoice.observations)) {
        _addRuleLine();
        _addWrappedLabel(QStringLiteral("Obs."), invoice.observations);
        _addRuleLine();
    }
    if (!deliveryNote) {
        if (!invoice.taxSummary.isEmpty()) {
            addTaxSummary(invoice);
        }
        // The gross subtotal is shown only beside a discount, as the figure from which the
        // discount is taken.
        if (_isPositive(invoice.discounts)) {
            add(_amount(QStringLiteral("Total bruto"), invoice.grossSubtotal));
            add(_amount(QStringLiteral("Descontos"), invoice.discounts));
        }
        _addAmount(m_second ? dual(QStringLiteral("Subtotal"), QStringLiteral("invoiceSubtotal"))
                            : QStringLiteral("Sub Total"),
                   invoice.netSubtotal);
        _addAmount(m_second ? dual(QStringLiteral("Impostos"), QStringLiteral("invoiceTaxes"))
                            : QStringLiteral("IVA"),
                   invoice.taxes);
        if (_isPositive(invoice.serviceFee)) {
            add(_amount(QStringLiteral("Taxa servico"), invoice.serviceFee));
        }
        if (invoice.payment) {
            addPayment(*invoice.payment);
        }
        // The total closes the figures, after any payment. It is the one amount with " EUR", and
        // with a second language its label is split even when it would fit.
        _addAmount(m_labels.thermalTotal(), invoice.total, true, m_second, Line::Kind::total);
        _addRuleLine();
    }
    addFooters(invoice);
    return m_lines;
}

// The date and time of an AT submission text, else the text without its
// opening phrase.
QString submissionMoment(QString text) {
    static const QRegularExpression isoMoment(
        QStringLiteral("([0-9]{4}-[0-9]{2}-[0-9]{2})\\s+([0-9]{2}:[0-9]{2}:[0-9]{2})"));
    static const QRegularExpression dayFirstMoment(
        QStringLiteral("([0-9]{2}/[0-9]{2}/[0-9]{4})\\s+([0-9]{2}:[0-9]{2}:[0-9]{2})"));
    static const QRegularExpression opening(
        QStringLiteral("^enviado\\s+para\\s+a\\s+AT\\s+(as|às)\\s*"),
        QRegularExpression::CaseInsensitiveOption);

    // These sequences are what "º" and "à" turn into when UTF-8 bytes are read as Latin-1. They
    // are put right first, because the opening pattern would not recognise the damaged "às".
    text.replace(QStringLiteral("n.Âº"), QStringLiteral("n.º"));
    text.replace(QStringLiteral("\u00C3\u00A0s"), QStringLiteral("às"));
    text = text.trimmed();
    // Matters to the fallback alone, as a matched date and time never includes the full stop.
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    // The year-first form is tried before the day-first one, anywhere in the text. Only digits and
    // their places are checked, and whatever lies between date and time becomes one blank.
    for (const QRegularExpression* moment : {&isoMoment, &dayFirstMoment}) {
        const QRegularExpressionMatch match = moment->match(text);
        if (match.hasMatch()) {
            return match.captured(1) + QLatin1Char(' ') + match.captured(2);
        }
    }
    // The caller prints the opening phrase itself, so it is removed here to avoid showing it
    // twice. A text that is nothing but the phrase ends up empty, which the caller takes as
    // nothing found.
    return text.remove(opening).trimmed();
}

}  // namespace

const QString PosInvoicePortugalTextFormatter::kQrPlaceholder =
    QStringLiteral("__POS_INVOICE_QR_CODE__");

QList<PosTicketTextLine> PosInvoicePortugalTextFormatter::formatLines(
    const PosInvoice& invoice, PosDocumentLanguage language) {
    return TicketText(language).build(invoice);
}

// Drops the kinds, so the QR line can then be told apart only by comparing it with kQrPlaceholder.
QStringList PosInvoicePortugalTextFormatter::format(const PosInvoice& invoice,
                                                    PosDocumentLanguage language) {
    QStringList texts;
    for (const PosTicketTextLine& line : formatLines(invoice, language)) {
        texts.append(line.text);
    }
    return texts;
}

void PosInvoicePortugalTextFormatter::validateFiscalPrint(const PosInvoice& invoice) {
    // Blanks around the text and letter case do not matter, so " a:" counts too. A document
    // without QR text is not treated as Portuguese fiscal and passes unchecked.
    const bool portugueseFiscal =
        invoice.qrText.value_or(QString()).trimmed().toUpper().startsWith(QLatin1String("A:"));
    if (!portugueseFiscal || Rules::isTablePreview(invoice)) {
        return;
    }
    // Gathers every gap before throwing, so that one message names them all, as in "faltam uNike,
    // NIF do emitente".
    QStringList missing;
    if (!Rules::hasValue(invoice.uniqueId)) {
        missing.append(QStringLiteral("uNike"));
    }
    if (invoice.company.displayHeaderLines().isEmpty()) {
        missing.append(QStringLiteral("cabecalho da empresa"));
    }
    if (!Rules::hasValue(invoice.company.vatNumber)) {
        missing.append(QStringLiteral("NIF do emitente"));
    }
    if (!Rules::hasValue(invoice.customer.displayName())) {
        missing.append(QStringLiteral("nome do cliente"));
    }
    if (missing.isEmpty()) {
        return;
    }
    throw StateError(QStringLiteral("Impressao fiscal bloqueada: faltam ") +
                     missing.join(QStringLiteral(", ")) +
                     QStringLiteral(". Atualize os dados pelo DazUZA 2.0 antes de imprimir."));
}

QStringList PosInvoicePortugalTextFormatter::footerAtSubmissionLines(const QString& text, int width,
                                                                     bool singleLine) {
    const QString moment = submissionMoment(text);
    const bool found = Rules::hasValue(moment);
    // The phrase has 20 characters and a full moment 19, so one line needs 40 columns with the
    // blank between them. At 32 the time would be cut, which is why the ticket uses the two-line
    // form.
    if (singleLine) {
        return {_center(found ? kAtOpening + QLatin1Char(' ') + moment : kAtOpening, width)};
    }
    QStringList lines = {_center(kAtOpening, width)};
    if (found) {
        lines.append(_center(moment, width));
    }
    return lines;
}

// The words around the number take 19 characters, so at 32 columns a number of up to 13 fits
// before _center cuts the end.
QStringList PosInvoicePortugalTextFormatter::footerCertificationLines(int width) {
    return {_center(QStringLiteral("Processado por programa"), width),
            _center(QStringLiteral("certificado n.º ") +
                        BuildSettings::instance().fiscalCertificateNumber + QStringLiteral("/AT"),
                    width)};
}
