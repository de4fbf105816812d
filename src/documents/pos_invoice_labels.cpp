/*
 * Supplies the label texts of a printed invoice, each in Portuguese and, where the wording
 * differs, followed by its translation. A label accessor passes its Portuguese literal and a row
 * key to labelOf, which looks up the translation through invoice and joins the two in dual. The
 * lookup tries the exact locale, then the default locale of its language, then pt_PT. Document
 * titles take a separate path, through a table keyed by short codes. Both tables are built on
 * first use and only read afterwards.
 */
#include "documents/pos_invoice_labels.h"

#include <QHash>

#include <array>

namespace {

// The eleven tables, in this column order; pt_BR reads the pt_PT one.
constexpr std::array<const char16_t*, 11> kLocaleKeys = {u"pt_PT", u"es_ES", u"gl_ES", u"ca_ES",
                                                         u"eu_ES", u"en_GB", u"fr_FR", u"it_IT",
                                                         u"de_DE", u"ga_IE", u"nl_NL"};

// One label in every table language. The texts are matched to kLocaleKeys by position alone, so a
// swapped pair compiles and prints the wrong language. A row with too few texts also compiles,
// leaving null pointers at its end.
struct LabelRow {
    const char16_t* key;
    std::array<const char16_t*, 11> texts;
};

constexpr LabelRow kRows[] = {
    {u"invoiceDate",
     {u"Data", u"Fecha", u"Data", u"Data", u"Data", u"Date", u"Date", u"Data", u"Datum", u"Dáta",
      u"Datum"}},
    {u"invoiceCustomer",
     {u"CLIENTE", u"CLIENTE", u"CLIENTE", u"CLIENT", u"BEZEROA", u"CUSTOMER", u"CLIENT", u"CLIENTE",
      u"KUNDE", u"CUSTAIMÉIR", u"KLANT"}},
    {u"invoiceItemsServices",
     {u"ARTIGOS / SERVIÇOS", u"ARTÍCULOS / SERVICIOS", u"ARTIGOS / SERVIZOS", u"ARTICLES / SERVEIS",
      u"ARTIKULUAK / ZERBITZUAK", u"ITEMS / SERVICES", u"ARTICLES / SERVICES",
      u"ARTICOLI / SERVIZI", u"ARTIKEL / DIENSTLEISTUNGEN", u"EARAÍ / SEIRBHÍSÍ",
      u"ARTIKELEN / DIENSTEN"}},
    {u"invoiceTaxSummary",
     {u"RESUMO DE IMPOSTOS", u"RESUMEN DE IMPUESTOS", u"RESUMO DE IMPOSTOS", u"RESUM D'IMPOSTOS",
      u"ZERGEN LABURPENA", u"TAX SUMMARY", u"RÉSUMÉ TVA", u"RIEPILOGO IMPOSTE", u"STEUERÜBERSICHT",
      u"ACHOIMRE CÁNACH", u"BTW-OVERZICHT"}},
    {u"invoiceQty",
     {u"Qtd.", u"Cant.", u"Cant.", u"Quant.", u"Kop.", u"Qty.", u"Qté", u"Qtà", u"Menge", u"Cain.",
      u"Aantal"}},
    {u"invoicePrice",
     {u"Preço", u"Precio", u"Prezo", u"Preu", u"Prezioa", u"Price", u"Prix", u"Prezzo", u"Preis",
      u"Praghas", u"Prijs"}},
    {u"invoiceVat",
     {u"IVA", u"IVA", u"IVE", u"IVA", u"BEZa", u"VAT", u"TVA", u"IVA", u"MwSt.", u"CBL", u"BTW"}},
    {u"invoiceAmount",
     {u"Valor", u"Importe", u"Importe", u"Import", u"Zenbatekoa", u"Amount", u"Montant", u"Importo",
      u"Betrag", u"Méid", u"Bedrag"}},
    {u"invoiceRate",
     {u"Taxa", u"Tasa", u"Taxa", u"Taxa", u"Tasa", u"Rate", u"Taux", u"Aliquota", u"Satz", u"Ráta",
      u"Tarief"}},
    {u"invoiceTaxable",
     {u"Incidência", u"Base imponible", u"Base impoñible", u"Base imposable", u"Zerga-oinarria",
      u"Taxable", u"Base HT", u"Imponibile", u"Bemessungsgrundlage", u"Inchánach", u"Belastbaar"}},
    {u"invoiceLaw",
     {u"Lei", u"Ley", u"Lei", u"Llei", u"Legea", u"Law", u"Loi", u"Legge", u"Gesetz", u"Dlí",
      u"Wet"}},
    {u"invoiceSubtotal",
     {u"Subtotal", u"Subtotal", u"Subtotal", u"Subtotal", u"Azpitotala", u"Subtotal", u"Total HT",
      u"Subtotale", u"Zwischensumme", u"Fo-iomlán", u"Subtotaal"}},
    {u"invoiceTaxes",
     {u"Impostos", u"Impuestos", u"Impostos", u"Impostos", u"Zergak", u"Taxes", u"TVA", u"Imposte",
      u"Steuern", u"Cánacha", u"Belastingen"}},
    {u"invoicePayment",
     {u"PAGAMENTO", u"PAGO", u"PAGAMENTO", u"PAGAMENT", u"ORDAINKETA", u"PAYMENT", u"PAIEMENT",
      u"PAGAMENTO", u"ZAHLUNG", u"ÍOCAÍOCHT", u"BETALING"}},
    {u"invoicePaymentMethod",
     {u"Forma", u"Forma", u"Forma", u"Forma", u"Modua", u"Method", u"Mode", u"Metodo", u"Art",
      u"Modh", u"Methode"}},
    {u"invoicePaidAmount",
     {u"Valor pago", u"Importe pagado", u"Importe pagado", u"Import pagat",
      u"Ordaindutako zenbatekoa", u"Paid amount", u"Montant payé", u"Importo pagato", u"Bezahlt",
      u"Íoctha", u"Betaald"}},
    {u"invoicePaymentStatus",
     {u"Estado", u"Estado", u"Estado", u"Estat", u"Egoera", u"Status", u"Statut", u"Stato",
      u"Status", u"Stádas", u"Status"}},
    {u"invoiceTotalEur",
     {u"TOTAL EUR", u"TOTAL EUR", u"TOTAL EUR", u"TOTAL EUR", u"GUZTIRA EUR", u"TOTAL EUR",
      u"TOTAL TTC", u"TOTALE EUR", u"GESAMT EUR", u"IOMLÁN EUR", u"TOTAAL EUR"}},
};

using LabelMap = QHash<QString, QString>;

// Locale key to label key to text: twelve keys over eleven maps.
const QHash<QString, LabelMap>& table() {
    static const QHash<QString, LabelMap> maps = [] {
        QHash<QString, LabelMap> built;
        // Turns the rows into one map per locale: column 1 of the invoiceDate row, for instance,
        // becomes es_ES, invoiceDate, "Fecha".
        for (std::size_t column = 0; column < kLocaleKeys.size(); ++column) {
            LabelMap map;
            for (const LabelRow& row : kRows) {
                map.insert(QString::fromUtf16(row.key), QString::fromUtf16(row.texts[column]));
            }
            built.insert(QString::fromUtf16(kLocaleKeys[column]), map);
        }
        // Has to follow the loop, because it copies the finished pt_PT map; any earlier, value()
        // would hand back an empty one.
        built.insert(QStringLiteral("pt_BR"), built.value(QStringLiteral("pt_PT")));
        return built;
    }();
    // The reference stays valid for the life of the program, which lets textIn hold iterators into
    // the map across separate calls of table().
    return maps;
}

// Picks the table locale for a bare language code, so a regional variant without its own map still
// gets its language: es_MX would be served by es_ES. Codes must be lower case to match, and an
// unlisted language ends at pt_PT.
QString defaultLocaleKey(const QString& language) {
    static const QHash<QString, QString> defaults = {
        {QStringLiteral("pt"), QStringLiteral("pt_PT")},
        {QStringLiteral("es"), QStringLiteral("es_ES")},
        {QStringLiteral("gl"), QStringLiteral("gl_ES")},
        {QStringLiteral("ca"), QStringLiteral("ca_ES")},
        {QStringLiteral("eu"), QStringLiteral("eu_ES")},
        {QStringLiteral("en"), QStringLiteral("en_GB")},
        {QStringLiteral("fr"), QStringLiteral("fr_FR")},
        {QStringLiteral("it"), QStringLiteral("it_IT")},
        {QStringLiteral("de"), QStringLiteral("de_DE")},
        {QStringLiteral("ga"), QStringLiteral("ga_IE")},
        {QStringLiteral("nl"), QStringLiteral("nl_NL")},
    };
    return defaults.value(language, QStringLiteral("pt_PT"));
}

// Returns nullopt for an unknown locale as well as for an unknown key, which is what lets invoice
// move on to its next choice. constFind is used so that a miss adds nothing to the shared maps.
std::optional<QString> textIn(const QString& localeKey, const QString& key) {
    const auto map = table().constFind(localeKey);
    if (map == table().cend()) {
        return std::nullopt;
    }
    const auto text = map->constFind(key);
    if (text == map->cend()) {
        return std::nullopt;
    }
    return *text;
}

// Keyed by upper-case codes that mix countries (BR, GB) with languages (GL, EU), so the locale
// keys of table() can't be used here. The match is exact, and an unlisted code gives a null
// string.
QString secondTitle(const QString& lookupCode) {
    static const QHash<QString, QString> titles = {
        {QStringLiteral("BR"), QStringLiteral("Fatura Simplificada")},
        {QStringLiteral("PT"), QStringLiteral("Fatura Simplificada")},
        {QStringLiteral("ES"), QStringLiteral("Venta")},
        {QStringLiteral("GL"), QStringLiteral("Factura simplificada")},
        {QStringLiteral("CA"), QStringLiteral("Factura simplificada")},
        {QStringLiteral("EU"), QStringLiteral("Faktura sinplifikatua")},
        {QStringLiteral("GB"), QStringLiteral("Simplified Invoice - Coupon")},
        {QStringLiteral("GA"), QStringLiteral("Simplified Invoice - Coupon")},
        {QStringLiteral("FR"), QStringLiteral("Coupon")},
        {QStringLiteral("DE"), QStringLiteral("Coupon")},
        {QStringLiteral("NL"), QStringLiteral("Coupon")},
        {QStringLiteral("IT"), QStringLiteral("Fattura d'acconto Semplificata")},
    };
    return titles.value(lookupCode);
}

}  // namespace

// Without a locale key there is no translation at all, not even the pt_PT one, and dual then
// prints the Portuguese alone. All maps hold the same keys, so a key missing from kRows fails
// every step and also ends in nullopt.
std::optional<QString> PosInvoiceLabels::invoice(const QString& key) const {
    const std::optional<QString> localeKey = m_language.localeKey();
    if (!localeKey) {
        return std::nullopt;
    }
    if (auto text = textIn(*localeKey, key)) {
        return text;
    }
    // Relies on locale() holding a value whenever localeKey() does, since the result is
    // dereferenced unchecked.
    if (auto text = textIn(defaultLocaleKey(m_language.locale()->language), key)) {
        return text;
    }
    return textIn(QStringLiteral("pt_PT"), key);
}

// Joins "Data" and "Fecha" into "Data / Fecha". A missing or blank translation, or one that
// differs only in case, leaves the Portuguese alone, so a Portuguese session never sees a label
// twice.
QString PosInvoiceLabels::dual(const QString& portuguese,
                               const std::optional<QString>& translation) {
    const QString second = translation.value_or(QString()).trimmed();
    if (second.isEmpty() || second.toUpper() == portuguese.toUpper()) {
        return portuguese;
    }
    return portuguese + QStringLiteral(" / ") + second;
}

// Only the simplified invoice title is translated, and it is replaced, not joined through dual.
// The test ignores case and outer spaces; any other title comes back exactly as given.
QString PosInvoiceLabels::documentTitle(const QString& portugueseTitle) const {
    if (portugueseTitle.trimmed().toUpper() != QLatin1String("FATURA SIMPLIFICADA")) {
        return portugueseTitle;
    }
    return secondTitle(m_language.lookupCode().value_or(QString()));
}

// The key is read as Latin-1 and must equal a kRows key exactly. A misspelt one raises no error;
// the label just loses its translation.
QString PosInvoiceLabels::labelOf(const char16_t* portuguese, const char* key) const {
    return dual(QString::fromUtf16(portuguese), invoice(QLatin1String(key)));
}

// In this and the following accessors the literal repeats the pt_PT text of its row. Change both
// together, or dual sees two different texts and prints both in a Portuguese session.
QString PosInvoiceLabels::date() const {
    return labelOf(u"Data", "invoiceDate");
}
QString PosInvoiceLabels::customerSection() const {
    return labelOf(u"CLIENTE", "invoiceCustomer");
}
// Both halves contain a slash themselves, so English gives "ARTIGOS / SERVIÇOS / ITEMS /
// SERVICES".
QString PosInvoiceLabels::itemsSection() const {
    return labelOf(u"ARTIGOS / SERVIÇOS", "invoiceItemsServices");
}
QString PosInvoiceLabels::taxSummarySection() const {
    return labelOf(u"RESUMO DE IMPOSTOS", "invoiceTaxSummary");
}
QString PosInvoiceLabels::quantity() const {
    return labelOf(u"Qtd.", "invoiceQty");
}
QString PosInvoiceLabels::price() const {
    return labelOf(u"Preço", "invoicePrice");
}
QString PosInvoiceLabels::vat() const {
    return labelOf(u"IVA", "invoiceVat");
}
QString PosInvoiceLabels::amount() const {
    return labelOf(u"Valor", "invoiceAmount");
}
QString PosInvoiceLabels::rate() const {
    return labelOf(u"Taxa", "invoiceRate");
}
QString PosInvoiceLabels::taxable() const {
    return labelOf(u"Incidência", "invoiceTaxable");
}
QString PosInvoiceLabels::law() const {
    return labelOf(u"Lei", "invoiceLaw");
}
// Spanish, Galician, Catalan and English share the Portuguese word and print it once, while French
// gives "Subtotal / Total HT".
QString PosInvoiceLabels::subtotal() const {
    return labelOf(u"Subtotal", "invoiceSubtotal");
}
QString PosInvoiceLabels::taxes() const {
    return labelOf(u"Impostos", "invoiceTaxes");
}
QString PosInvoiceLabels::paymentSection() const {
    return labelOf(u"PAGAMENTO", "invoicePayment");
}
QString PosInvoiceLabels::paymentMethod() const {
    return labelOf(u"Forma", "invoicePaymentMethod");
}
QString PosInvoiceLabels::paidAmount() const {
    return labelOf(u"Valor pago", "invoicePaidAmount");
}
QString PosInvoiceLabels::paymentStatus() const {
    return labelOf(u"Estado", "invoicePaymentStatus");
}
QString PosInvoiceLabels::total() const {
    return labelOf(u"TOTAL EUR", "invoiceTotalEur");
}

// Uses the same row as total() but drops the currency. German "GESAMT EUR" becomes "GESAMT" and
// prints as "TOTAL / GESAMT"; English shrinks to "TOTAL" and prints once. French "TOTAL TTC" has
// no such suffix and stays whole, giving "TOTAL / TOTAL TTC".
QString PosInvoiceLabels::thermalTotal() const {
    QString text = invoice(QStringLiteral("invoiceTotalEur")).value_or(QString()).trimmed();
    if (text.toUpper().endsWith(QLatin1String(" EUR"))) {
        // Four is the length of " EUR" with its leading space; the two must change together.
        text.chop(4);
        text = text.trimmed();
    }
    return dual(QStringLiteral("TOTAL"), text);
}
