/*
 * Turns an order's lines, the server's fiscal data and the session into the PosInvoice that the
 * layouts print. fromPedido settles the document type first, then the items, then net, tax and
 * total, and fills the result from helpers that keep no state. Many values have several possible
 * sources, and the helpers take the first that is filled in, or the first above zero, so the order
 * of the arguments is the rule of precedence. Amounts arrive as text, are calculated as Amount and
 * leave as money text. A delivery ticket of type TL gets zero totals and no tax summary, QR text
 * or payment.
 */
#include "documents/pos_invoice_builder.h"

#include "client/pos_document_reference.h"
#include "documents/pos_document_amount.h"
#include "foundation/clock.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <initializer_list>

namespace {

using Amount = PosDocumentAmount;

const QString kFinalConsumer = QStringLiteral("Consumidor final");

Amount amountOf(const QString& text) {
    return Amount::read(text);
}

bool isBlank(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

QString trimmedOrEmpty(const std::optional<QString>& text) {
    return text.value_or(QString()).trimmed();
}

// The order of the arguments is their precedence. Absent and blank texts are passed over alike,
// and the result is trimmed.
QString _firstNonEmpty(std::initializer_list<std::optional<QString>> texts) {
    for (const std::optional<QString>& text : texts) {
        if (!isBlank(text)) {
            return text->trimmed();
        }
    }
    return QString();
}

// A zero does not count as given: "0,00" and "2,30" yield "2,30". The second text is returned as
// it is, whatever it holds, so callers format it themselves.
QString _preferPositive(const QString& a, const QString& b) {
    return amountOf(a).isPositive() ? a.trimmed() : b;
}

QString _displayMoney(const QString& text) {
    return amountOf(text).moneyText();
}

QString _sumMoney(const QString& a, const QString& b) {
    return (amountOf(a) + amountOf(b)).moneyText();
}

// "Cafe_Duplo" becomes "Cafe Duplo". The text is taken by value because replace changes it in
// place.
QString _clean(QString text) {
    return text.replace(QLatin1Char('_'), QLatin1Char(' ')).trimmed();
}

QString _digits(const QString& text) {
    QString digits;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        }
    }
    return digits;
}

// Makes texts comparable: lower case, with each run of other characters reduced to one space and
// none at the ends. Accented letters count as separators, so "Café, Lda." becomes "caf lda". The
// result is for comparing, not for printing.
QString _normalizeKey(const QString& text) {
    QString key;
    bool pendingSpace = false;
    for (QChar c : text.toLower()) {
        const bool kept = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!kept) {
            pendingSpace = true;
            continue;
        }
        // The space is written only once a further kept character turns up, which is why neither
        // end gets one.
        if (pendingSpace && !key.isEmpty()) {
            key.append(QLatin1Char(' '));
        }
        pendingSpace = false;
        key.append(c);
    }
    return key;
}

// The same reading of a company header as its display lines.
QList<QString> _htmlToLines(const QString& html) {
    return PosInvoiceCompany{.header = html}.displayHeaderLines();
}

QString _formatDateTime(const QDateTime& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QString> rawField(const PosFiscalData& fiscal, const char16_t* name) {
    return fiscal.fields().value(QStringView(name));
}

// The names are tried in the order given, so the first one with a value wins even if a later one
// is filled too.
QString firstRawField(const PosFiscalData& fiscal, std::initializer_list<const char16_t*> names) {
    for (const char16_t* name : names) {
        const std::optional<QString> value = rawField(fiscal, name);
        if (!isBlank(value)) {
            return value->trimmed();
        }
    }
    return QString();
}

// --- items ---------------------------------------------------------------

Amount _lineTotal(const LinhaPos& line) {
    const Amount quantity = amountOf(line.quantidade);
    const Amount unit = amountOf(line.valor);
    const Amount given = amountOf(line.valorLinhaTotal);
    const Amount computed = quantity * unit;
    if (line.valorLinhaTotal.trimmed().isEmpty()) {
        return computed;
    }
    if (unit.isZero() && !given.isZero()) {
        return computed;
    }
    if (computed.isZero()) {
        return given;
    }
    // One cent is allowed for rounding. For 3 x 1,33 = 3,99 a given 4,00 is kept, while a given
    // 4,50 is replaced by 3,99.
    if ((given - computed).abs() > Amount::fromCents(1)) {
        return computed;
    }
    return given;
}

QString _displayVat(Amount rate) {
    // A rate of 23 prints without decimals, a rate of 5.5 with two.
    return rate.isWhole() ? rate.pointText(0) : rate.pointText(2);
}

// The one text among `texts`, trimmed, that reads above 0, when there is
// exactly one such distinct text.
std::optional<QString> onlyPositiveText(const QStringList& texts) {
    QStringList distinct;
    for (const QString& text : texts) {
        const QString trimmed = text.trimmed();
        // Distinct means distinct as text: "23" twice counts once, but "23" and "23,00" count as
        // two and give no result.
        if (amountOf(trimmed).isPositive() && !distinct.contains(trimmed)) {
            distinct.append(trimmed);
        }
    }
    if (distinct.size() != 1) {
        return std::nullopt;
    }
    return distinct.first();
}

bool hasZeroRateRow(const QList<PosIvaSummary>& ivaRows) {
    return std::any_of(ivaRows.cbegin(), ivaRows.cend(), [](const PosIvaSummary& row) {
        // A row with a blank rate says nothing about exemption, so it is not taken for a 0 % row.
        return !row.taxa().trimmed().isEmpty() && amountOf(row.taxa()).isZero();
    });
}

// The summary's single rate stands in only for a line whose rate the server
// did not give: an exempt line (one that names its exemption law, or whose 0
// the summary's 0 % row confirms) shows its own 0, never another line's rate.
QString _displayLineVat(const LinhaPos& line, const QList<PosIvaSummary>& ivaRows) {
    const Amount own = amountOf(line.percentagemImposto);
    if (own.isPositive()) {
        return _displayVat(own);
    }
    // With a line rate of "0", rows of 23 and 0 give "0"; a single row of 23 gives "23", as
    // nothing confirms the zero; rows of 23 and 6 give "", because the rate would be a guess.
    const bool givenZero = !line.percentagemImposto.trimmed().isEmpty() && own.isZero();
    if (!line.lei.trimmed().isEmpty() || (givenZero && hasZeroRateRow(ivaRows))) {
        return _displayVat(Amount());
    }
    QStringList rates;
    for (const PosIvaSummary& row : ivaRows) {
        rates.append(row.taxa());
    }
    if (const std::optional<QString> rate = onlyPositiveText(rates)) {
        return _displayVat(amountOf(*rate));
    }
    return QString();
}

QList<PosInvoiceItem> buildItems(const QList<LinhaPos>& lines,
                                 const QList<PosIvaSummary>& ivaRows) {
    QList<PosInvoiceItem> items;
    for (const LinhaPos& line : lines) {
        // Lines with a quantity of zero or below are left out entirely, so the item list can be
        // shorter than the order.
        if (!amountOf(line.quantidade).isPositive()) {
            continue;
        }
        // Prices are reformatted as money, but the quantity keeps the text it came with. The line
        // total goes through _lineTotal and may differ from the one given.
        items.append(PosInvoiceItem{.reference = line.referencia,
                                    .description = _clean(line.descricao),
                                    .quantity = line.quantidade.trimmed(),
                                    .unitPrice = _displayMoney(line.valor),
                                    .vatRate = _displayLineVat(line, ivaRows),
                                    .lineTotal = _lineTotal(line).moneyText(),
                                    .detail = _clean(line.flavours),
                                    .law = _clean(line.lei)});
    }
    return items;
}

// --- amounts and tax summary ---------------------------------------------

QString _displayIvaTaxRate(const QString& text) {
    // A blank stays blank, so that a missing figure does not print as zero. It also formats the
    // base and the VAT amount.
    return text.trimmed().isEmpty() ? QString() : _displayMoney(text);
}

// A base that already holds its VAT (the VAT fits b*r/(100+r) better than
// b*r/100) is made net.
QString _normalizedIvaBase(const PosIvaSummary& row) {
    if (row.incidencia().trimmed().isEmpty()) {
        return QString();
    }
    // Base 123, VAT 23, rate 23: read as net, the VAT should be 28,29, which is 5,29 off; read as
    // gross, it should be 23, which fits. The base becomes 123 - 23 = 100. With base 100 the net
    // reading fits and nothing changes.
    Amount base = amountOf(row.incidencia());
    const Amount vat = amountOf(row.valor());
    const Amount rate = amountOf(row.taxa());
    // The comparison needs all three figures above zero. Otherwise the base is passed on as given.
    if (base.isPositive() && vat.isPositive() && rate.isPositive()) {
        const Amount hundred = Amount::fromCents(10000);
        const Amount asNet = (vat - base * rate / hundred).abs();
        const Amount asGross = (vat - base * rate / (hundred + rate)).abs();
        // The gross reading has to be better by more than a cent. With small amounts both can fit
        // equally well, and then the base is left alone.
        if (asNet > asGross + Amount::fromCents(1)) {
            base = base - vat;
        }
    }
    return base.moneyText();
}

QString _officialNetSubtotal(const QList<PosIvaSummary>& ivaRows) {
    Amount sum;
    bool counted = false;
    for (const PosIvaSummary& row : ivaRows) {
        if (row.incidencia().trimmed().isEmpty()) {
            continue;
        }
        // Adds the normalized bases, the same ones the tax summary prints, so the subtotal agrees
        // with the table.
        sum += amountOf(_normalizedIvaBase(row));
        counted = true;
    }
    // An empty result tells fromPedido to look for the net amount elsewhere.
    return counted && sum.isPositive() ? sum.moneyText() : QString();
}

QString _netSubtotal(const QString& net, const QString& total, const QString& taxes) {
    const Amount s = amountOf(total);
    const Amount beforeTax = s - amountOf(taxes);
    const Amount n = amountOf(net);
    // Corrects a net amount that is missing or too high. With total 12,30 and taxes 2,30 the net
    // should be 10,00: a given 12,30 is replaced by 10,00, while 10,01 is within the two cents and
    // stays. A net below the expected one is kept.
    if (s.isPositive() && !beforeTax.isNegative() &&
        (!n.isPositive() || n - beforeTax > Amount::fromCents(2))) {
        return beforeTax.moneyText();
    }
    return n.moneyText();
}

QString _grossSubtotal(const QString& netSubtotal, const QString& discounts) {
    // The net is what remains after the discount, so the discount is added back: 10,00 net and
    // 2,00 off give 12,00.
    if (amountOf(discounts).isPositive()) {
        return _sumMoney(netSubtotal, discounts);
    }
    return netSubtotal;
}

QList<PosInvoiceTaxSummary> _buildTaxSummary(const QList<PosIvaSummary>& ivaRows,
                                             const QList<PosInvoiceItem>& items,
                                             const QString& netSubtotal, const QString& taxes) {
    QList<PosInvoiceTaxSummary> summary;
    // The server's rows are authoritative: they are shown one for one and in their order, and the
    // totals are not consulted.
    if (!ivaRows.isEmpty()) {
        for (const PosIvaSummary& row : ivaRows) {
            summary.append({.rate = _displayIvaTaxRate(row.taxa()),
                            .law = row.lei().trimmed(),
                            .base = _displayIvaTaxRate(_normalizedIvaBase(row)),
                            .vatAmount = _displayIvaTaxRate(row.valor())});
        }
        return summary;
    }
    // Without rows a single line is made up from the totals, and that needs both a tax and a base
    // above zero.
    if (!amountOf(taxes).isPositive() || !amountOf(netSubtotal).isPositive()) {
        return summary;
    }
    QStringList rates;
    for (const PosInvoiceItem& item : items) {
        rates.append(item.vatRate);
    }
    // The rate is filled in when the items share one positive rate. Items at 23 and 6 leave it
    // blank, as one line cannot name both.
    const std::optional<QString> rate = onlyPositiveText(rates);
    summary.append({.rate = rate ? _displayVat(amountOf(*rate)) : QString(),
                    .law = QString(),
                    .base = _displayMoney(netSubtotal),
                    .vatAmount = _displayMoney(taxes)});
    return summary;
}

// --- title and identification --------------------------------------------

QString _documentTitle(const QString& documentType) {
    // Every type the payment screen closes with has a title of its own; a
    // type nobody offers reads as the simplified invoice most sales are. TE
    // carries its amounts and payments, so it must not take the delivery
    // ticket's title, which the printed layouts read as a document without
    // amounts.
    static const QHash<QString, QString> titles{
        {QStringLiteral("DB"), QStringLiteral("DEVOLUCAO BALCAO")},
        {QStringLiteral("NC"), QStringLiteral("DEVOLUCAO BALCAO")},
        {QStringLiteral("TL"), QStringLiteral("TALAO DE ENTREGA")},
        {QStringLiteral("TE"), QStringLiteral("NOTA DE ENTREGA")},
        {QStringLiteral("VM"), QStringLiteral("VISUALIZACAO DE MESA")},
        {QStringLiteral("VR"), QStringLiteral("FACTURA RECIBO")},
        {QStringLiteral("FR"), QStringLiteral("FACTURA RECIBO")},
        {QStringLiteral("FACREC"), QStringLiteral("FACTURA RECIBO")},
        {QStringLiteral("FT"), QStringLiteral("FATURA")},
        {QStringLiteral("FS"), QStringLiteral("FATURA SIMPLIFICADA")},
        {QStringLiteral("GT"), QStringLiteral("GUIA DE TRANSPORTE")},
        {QStringLiteral("GE"), QStringLiteral("GUIA DE ENTRADA")},
    };
    // A blank or unlisted type takes the default too. PosDocumentRules compares some of these
    // titles word for word to recognise credit notes, delivery notes and table previews, so a
    // changed spelling has to be changed there as well.
    return titles.value(documentType.trimmed().toUpper(), QStringLiteral("FATURA SIMPLIFICADA"));
}

QString _documentUniqueId(const PosFiscalData& fiscal, const QString& documentType) {
    if (!isBlank(fiscal.uniqueId())) {
        return fiscal.uniqueId()->trimmed();
    }
    // The id is composed only when type, series and number are all there: "fs", "A" and "12" give
    // "FS A/12". A partial id would look like a real one, so otherwise it stays empty.
    if (documentType.trimmed().isEmpty() || isBlank(fiscal.series()) || isBlank(fiscal.number())) {
        return QString();
    }
    return documentType.trimmed().toUpper() + QLatin1Char(' ') + fiscal.series()->trimmed() +
           QLatin1Char('/') + fiscal.number()->trimmed();
}

// --- customer ------------------------------------------------------------

QString _meaningfulCustomerName(const QString& name) {
    // Recognises names that stand for nobody. A text such as "---" has an empty key and counts as
    // no name.
    const QString key = _normalizeKey(name);
    if (key.isEmpty() || key == u"none" || key == u"null") {
        return QString();
    }
    // Spaces are removed so that "Consumidor Final", "CONSUMIDOR-FINAL" and "ConsumidorFinal" are
    // all caught.
    const QString joined = QString(key).remove(QLatin1Char(' '));
    if (joined == u"consumidorfinal" || joined == u"contribuintefinal") {
        return QString();
    }
    // Returns the original spelling with its accents, not the key used for the comparison.
    return name.trimmed();
}

QString _xNome(const PosFiscalData& fiscal) {
    return firstRawField(fiscal, {u"xNome", u"XNome", u"X_Nome", u"Nome", u"Nome_Cliente",
                                  u"NomeCliente", u"Cliente_Nome", u"Nome_Entidade",
                                  u"NomeEntidade", u"Entidade_Nome", u"Nome_Talao", u"NomeTalao"});
}

QString _entity(const PosFiscalData& fiscal) {
    return firstRawField(fiscal, {u"Entidade", u"Entity", u"Entidade_Cliente", u"Cliente_Entidade",
                                  u"Numero_Entidade", u"NumeroEntidade", u"CustomerId"});
}

QString _customerName(const PosFiscalData& fiscal, const QString& clienteNome) {
    const QString x = _meaningfulCustomerName(_xNome(fiscal));
    const QString f = _meaningfulCustomerName(fiscal.customerName());
    const QString c = _meaningfulCustomerName(clienteNome);
    const QString entity = _entity(fiscal);
    // An entity whose digits are exactly "0" is the generic customer, just like a missing one.
    const bool namesEntity = !entity.isEmpty() && _digits(entity) != u"0";
    // For a specific entity the fiscal customer name leads; for the generic one the name from the
    // raw fields does. The caller's clienteNome comes last in both cases.
    for (const QString& candidate : namesEntity ? QStringList{f, x, c} : QStringList{x, f, c}) {
        if (!candidate.isEmpty()) {
            return candidate;
        }
    }
    // Reached when each source is blank or a placeholder, so the name is never empty.
    return kFinalConsumer;
}

PosInvoiceCustomer buildCustomer(const PosFiscalData& fiscal,
                                 const std::optional<QString>& customerVat,
                                 const QString& clienteNome) {
    const QString name = _customerName(fiscal, clienteNome);
    QString vat = _firstNonEmpty({fiscal.customerVat(), customerVat});
    static const QStringList kPlaceholderVats = {
        QStringLiteral("999999990"), QStringLiteral("999999999"), QStringLiteral("99999990"),
        QStringLiteral("11111111111")};
    // A real name next to a placeholder number prints without a number, while "Consumidor final"
    // keeps its 999999990. Comparing digits catches "PT999999990" as well.
    if (!_meaningfulCustomerName(name).isEmpty() && kPlaceholderVats.contains(_digits(vat))) {
        vat.clear();
    }
    return {.name = name, .vatNumber = vat};
}

// --- company -------------------------------------------------------------

bool startsWithAny(const QString& text, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes) {
        if (text.startsWith(QLatin1String(prefix))) {
            return true;
        }
    }
    return false;
}

QString _companyNifFromHeader(const QString& header) {
    const QList<QString> lines = _htmlToLines(header);
    // Labelled lines are searched first, so that they win even when another line with nine digits
    // stands above them. "NIF: 501 234 567" gives "501234567".
    for (const QString& line : lines) {
        const QString digits = _digits(line);
        if (startsWithAny(_normalizeKey(line), {"nif", "contribuinte", "cnpj"}) &&
            digits.size() >= 8) {
            return digits;
        }
    }
    // Without a usable label the digit count must be exactly 9 or 14. This also finds "N.I.F. 501
    // 234 567", whose key starts with "n i f" and so misses the label test.
    for (const QString& line : lines) {
        const QString digits = _digits(line);
        if (digits.size() == 9 || digits.size() == 14) {
            return digits;
        }
    }
    return QString();
}

QString _addressFromHeader(const QString& header, const QString& companyName, const QString& nif) {
    const QString nameKey = _normalizeKey(companyName);
    const QString nifDigits = _digits(nif);
    QStringList kept;
    for (const QString& line : _htmlToLines(header)) {
        const QString key = _normalizeKey(line);
        // Drops the lines that are printed elsewhere: the company's name and its tax number. The
        // test for empty nifDigits is essential, because every text contains the empty string and
        // all lines would be dropped.
        if (key.isEmpty() || (!nameKey.isEmpty() && key == nameKey) ||
            (!nifDigits.isEmpty() && _digits(line).contains(nifDigits)) ||
            startsWithAny(key, {"nif", "contribuinte"})) {
            continue;
        }
        kept.append(line);
    }
    return kept.join(QStringLiteral(", "));
}

QString _bestCompanyAddress(const PosFiscalData& fiscal, const QString& header,
                            const QString& companyName, const QString& nif) {
    const QString given = trimmedOrEmpty(fiscal.companyAddress());
    const QString fromHeader = _addressFromHeader(header, companyName, nif);
    // The longer text is taken as the more complete address. At equal length the fiscal data's own
    // address stays.
    return fromHeader.size() > given.size() ? fromHeader : given;
}

PosInvoiceCompany buildCompany(const PosFiscalData& fiscal, const GlobalData& session) {
    // Header, name and tax number have to be settled before the address, which is made from the
    // header by leaving the other two out.
    const QString header = _firstNonEmpty({fiscal.companyHeader(), session.header()});
    const QString name =
        _firstNonEmpty({fiscal.companyName(), session.description(), session.empresa()});
    const QString nif = isBlank(fiscal.companyVat()) ? _companyNifFromHeader(header)
                                                     : fiscal.companyVat()->trimmed();
    return {.name = name,
            .address = _bestCompanyAddress(fiscal, header, name, nif),
            .vatNumber = nif,
            .header = header};
}

// --- payment -------------------------------------------------------------

QString _paymentMethod(const QString& code) {
    // Upper case makes "mb" and "MB" the same code. Accented and plain spellings are separate
    // entries in the lists below, so a new code may need both.
    const QString key = code.trimmed().toUpper();
    const auto among = [&key](std::initializer_list<const char16_t*> codes) {
        for (const char16_t* candidate : codes) {
            if (key == QStringView(candidate)) {
                return true;
            }
        }
        return false;
    };
    if (among({u"N", u"NUM", u"CASH", u"DINHEIRO"})) {
        return QStringLiteral("Dinheiro");
    }
    if (among({u"M", u"MB", u"DEBIT", u"DEBITO", u"DÉBITO", u"CARTAO DEBITO", u"CARTÃO DÉBITO"})) {
        return QStringLiteral("Cartao debito");
    }
    if (among({u"V", u"CC", u"CREDIT", u"CREDITO", u"CRÉDITO", u"CARTAO CREDITO",
               u"CARTÃO CRÉDITO"})) {
        return QStringLiteral("Cartao credito");
    }
    if (among({u"T", u"TRANSF", u"TRANSFERENCIA", u"TRANSFERÊNCIA"})) {
        return QStringLiteral("Transferencia");
    }
    // An unknown code is shown as it was written, and a blank one gives "", which _buildPayment
    // takes as no method.
    return code.trimmed();
}

QString paymentStatus(Amount paid, const QString& total) {
    // Half a cent of tolerance: against a total of 10,00 a paid 9,995 is full payment, 9,99 is
    // partial.
    return paid + Amount::fromMicros(5000) >= amountOf(total) ? QStringLiteral("Totalmente pago")
                                                              : QStringLiteral("Pagamento parcial");
}

std::optional<PosInvoicePayment> _buildPayment(const PosFiscalData& fiscal,
                                               const QList<PosInvoicePaymentPart>& parts,
                                               const std::optional<QString>& paymentCode,
                                               const std::optional<QString>& paidAmount,
                                               const QString& total) {
    // Parts outrank everything else, and the payment code and paid amount are then ignored. Parts
    // of 5,00 and 7,30 against a total of 12,30 give "Multiplos", 12,30 and "Totalmente pago".
    if (!parts.isEmpty()) {
        Amount paid;
        for (const PosInvoicePaymentPart& part : parts) {
            paid += amountOf(part.amount);
        }
        return PosInvoicePayment{.methodLabel = parts.size() == 1 ? parts.first().methodLabel
                                                                  : QStringLiteral("Multiplos"),
                                 .amountPaid = paid.moneyText(),
                                 .status = paymentStatus(paid, total),
                                 .parts = parts};
    }
    // The caller's values go before the raw fiscal fields, whose names are tried in the order
    // listed.
    const QString code = _firstNonEmpty(
        {paymentCode, firstRawField(fiscal, {u"Payment_Type", u"Tipo_Pagamento", u"TipoPagamento",
                                             u"Forma_Pagamento", u"FormaPagamento",
                                             u"Metodo_Pagamento", u"MetodoPagamento"})});
    const QString paidText =
        _firstNonEmpty({paidAmount, firstRawField(fiscal, {u"Valor_Pago", u"ValorPago", u"Pago",
                                                           u"Amount", u"Payment_Amount",
                                                           u"Valor_Recebido", u"ValorRecebido"})});
    if (code.isEmpty() && paidText.isEmpty()) {
        return std::nullopt;
    }
    const QString label = _paymentMethod(code);
    const Amount paid = amountOf(paidText);
    // An amount that is present but not above zero, with no method beside it, is no payment
    // either.
    if (label.isEmpty() && !paid.isPositive()) {
        return std::nullopt;
    }
    return PosInvoicePayment{.methodLabel = label,
                             .amountPaid = paid.moneyText(),
                             .status = paymentStatus(paid, total),
                             .parts = {}};
}

QString atSubmissionText(const PosFiscalData& fiscal) {
    if (!isBlank(fiscal.atSubmissionText())) {
        return fiscal.atSubmissionText()->trimmed();
    }
    // Without a text from the server the sentence is made from the fiscal date. With neither, the
    // text stays empty.
    if (fiscal.date()) {
        return QStringLiteral("Enviado para a AT às ") + _formatDateTime(*fiscal.date()) +
               QLatin1Char('.');
    }
    return QString();
}

}  // namespace

PosInvoice PosInvoiceBuilder::fromPedido(
    const std::optional<QString>& customerVat, const GlobalData& session, const QString& discounts,
    const std::optional<QString>& documentType, const PosFiscalData& fiscal, const QString& taxes,
    const QList<PosIvaSummary>& ivaRows, const QList<LinhaPos>& lines,
    const std::optional<QString>& table, const std::optional<QString>& paidAmount,
    const std::optional<QString>& paymentCode, const std::optional<QString>& netSubtotal,
    const std::optional<QString>& internalTicketId, const QString& serviceFee,
    const std::optional<QString>& total, const Options& options) {
    // Settled first, because the title, the composed id and the delivery ticket rule depend on it.
    // The fiscal data outranks the caller.
    const QString type = _firstNonEmpty({fiscal.documentType(), documentType});
    // TL alone loses its amounts; TE keeps them and passes through as an ordinary document.
    const bool deliveryTicket = type.toUpper() == u"TL";
    const QList<PosInvoiceItem> items = buildItems(lines, ivaRows);

    // A discount in the fiscal data wins as soon as it is present, even at zero. The tax below is
    // treated differently: there the fiscal value must be above zero to win.
    const QString discountText = _displayMoney(fiscal.discounts().value_or(discounts));
    const QString taxText =
        _displayMoney(_preferPositive(fiscal.taxAmount().value_or(QString()), taxes));
    // Precedence for the net amount: the sum of the tax rows, then the caller's subtotal if above
    // zero, then the fiscal net amount.
    QString net = _officialNetSubtotal(ivaRows);
    if (!amountOf(net).isPositive()) {
        net = amountOf(netSubtotal.value_or(QString())).isPositive()
                  ? *netSubtotal
                  : fiscal.netAmount().value_or(QString());
    }
    net = _displayMoney(net);
    QString totalText;
    if (amountOf(fiscal.total().value_or(QString())).isPositive()) {
        totalText = _displayMoney(*fiscal.total());
    } else if (amountOf(total.value_or(QString())).isPositive()) {
        totalText = _displayMoney(*total);
    } else {
        // The last resort when neither source has a total above zero: net 10,00 and tax 2,30 give
        // 12,30.
        totalText = _sumMoney(net, taxText);
    }
    const QString zero = QStringLiteral("0,00");
    // Needs the final total and tax, so it has to follow both. Here a net that still contains the
    // VAT is corrected.
    const QString netText = deliveryTicket ? zero : _netSubtotal(net, totalText, taxText);
    const QString documentTotal = deliveryTicket ? zero : totalText;
    const QString documentTaxes = deliveryTicket ? zero : taxText;

    // Designated initializers must follow the order in which PosInvoice declares its members, so a
    // new field has to go in its declared place. The payment status is judged against
    // documentTotal. Without a fiscal date the document takes the current local time, but
    // atSubmissionText does not use that substitute.
    return PosInvoice{
        .company = buildCompany(fiscal, session),
        .customer = buildCustomer(fiscal, customerVat, options.clienteNome),
        .items = items,
        .taxSummary = deliveryTicket ? QList<PosInvoiceTaxSummary>()
                                     : _buildTaxSummary(ivaRows, items, netText, documentTaxes),
        .title = _documentTitle(type),
        .internalId =
            PosDocumentReference::resolveInternalId(fiscal.documentId(), internalTicketId),
        .documentType = type,
        .number = fiscal.number(),
        .uniqueId = _documentUniqueId(fiscal, type),
        .originDocument = _firstNonEmpty(
            {options.creditReference, rawField(fiscal, u"Documento_Origem"),
             rawField(fiscal, u"DocumentoOrigem"), rawField(fiscal, u"Referencia_Documento"),
             rawField(fiscal, u"ReferenciaDocumento"), rawField(fiscal, u"uNike")}),
        .creditReason = _firstNonEmpty({options.creditReason, rawField(fiscal, u"Motivo"),
                                        rawField(fiscal, u"Raison"), rawField(fiscal, u"Reason")}),
        .table = table,
        .date = fiscal.date().value_or(Clock::instance().nowLocal()),
        .observations = trimmedOrEmpty(fiscal.observations()),
        .grossSubtotal = _grossSubtotal(netText, discountText),
        .netSubtotal = netText,
        .discounts = deliveryTicket ? zero : discountText,
        .serviceFee = _displayMoney(serviceFee),
        .taxes = documentTaxes,
        .total = documentTotal,
        .atcud = fiscal.atcud(),
        .qrText = deliveryTicket ? std::nullopt : fiscal.qrData(),
        .payment = deliveryTicket ? std::nullopt
                                  : _buildPayment(fiscal, options.paymentParts, paymentCode,
                                                  paidAmount, documentTotal),
        .footer = QStringLiteral("Obrigado pela sua visita"),
        .certificationText = trimmedOrEmpty(fiscal.certificationText()),
        .atSubmissionText = atSubmissionText(fiscal),
    };
}
