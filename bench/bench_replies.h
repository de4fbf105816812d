/*
 * Builds reply texts in memory for benchmarks, as pure functions of a row count or index, so the
 * same argument gives the same text on each run. Data flows one way: a row function returns name
 * and value pairs, row() turns them into a Table element, dataSet() joins the rows, and envelope()
 * escapes the whole document into the SOAP result. Field values are therefore escaped twice, and a
 * reader has to parse the envelope first and then the text inside it. The only shared state is the
 * constant list of family names.
 */
#pragma once

// Replies as the back office sends them: a SOAP envelope whose result element
// carries the data set escaped once, Portuguese texts with accents, symbols
// and escaped markup inside field values.
#include <QString>
#include <QStringList>

#include <algorithm>

#include <utility>

namespace bench {

inline QString escaped(QString text) {
    // The ampersand has to go first. Replaced later, it would hit the entities just written and
    // turn "&lt;" into "&amp;lt;". The parameter is a copy, so the caller's string stays as it
    // was.
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

// Only the text is escaped. The name goes into both tags as it stands, so it must already be a
// valid XML name. An empty or null text still gives an element, such as <Lei></Lei>.
inline QString element(const QString& name, const QString& text) {
    return QLatin1Char('<') + name + QLatin1Char('>') + escaped(text) + QLatin1String("</") + name +
           QLatin1Char('>');
}

using Fields = QList<std::pair<QString, QString>>;

// Fields come out in list order, and a name given twice is written twice, since nothing here looks
// names up.
inline QString row(const Fields& fields) {
    QString content = QStringLiteral("<Table>");
    for (const auto& [name, value] : fields) {
        content += element(name, value);
    }
    return content + QStringLiteral("</Table>");
}

// The operation's response with the document escaped inside its result.
inline QString envelope(const QString& operation, const QString& document) {
    // Each arg() runs on its own literal and the document is joined in between, so a "%1" inside
    // the document is never taken for a placeholder. One arg() call fills every %1 in its literal:
    // "Mob" gives both MobResponse and MobResult. An "&amp;" already in the document becomes
    // "&amp;amp;" here.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
               "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body><%1Response "
               "xmlns=\"http://tempuri.org/\"><%1Result>")
               .arg(operation) +
           escaped(document) +
           QStringLiteral("</%1Result></%1Response></soap:Body></soap:Envelope>").arg(operation);
}

// rowAt is any callable that takes an index from 0 to rows - 1 and returns something row()
// accepts. With no rows the result is an empty NewDataSet element.
inline QString dataSet(int rows, const auto& rowAt) {
    QString table = QStringLiteral("<NewDataSet>");
    // A guess at 400 characters a row, to spare repeated reallocation. Longer rows still fit,
    // because the string grows when needed.
    table.reserve(rows * 400);
    for (int i = 0; i < rows; ++i) {
        table += row(rowAt(i));
    }
    return table + QStringLiteral("</NewDataSet>");
}

inline QString price(int i) {
    // The whole part runs from 1 to 9 and the cents from 00 to 99, padded to two digits after a
    // decimal comma. For i = 123 that is 1 + 6 and 23, so "7,23"; for i = 9 it is "1,09".
    return QStringLiteral("%1,%2").arg(1 + i % 9).arg(i % 100, 2, 10, QLatin1Char('0'));
}

inline const QStringList& families() {
    // Built once, on the first call, and handed out by reference afterwards. Callers index it
    // modulo its size, so the list must not be empty. Two names hold markup characters, which
    // makes the escaping do real work.
    static const QStringList names = {
        QStringLiteral("Pastelaria & Bebidas quentes"), QStringLiteral("Cafetaria"),
        QStringLiteral("Refeições ligeiras"), QStringLiteral("Vinhos <reserva>"),
        QStringLiteral("Águas e sumos")};
    return names;
}

// The articles of POS.Catalog, each row every field the server writes.
inline Fields catalogueRow(int i) {
    // Values cycle with different periods. Row 123 gets REF123, family 123 % 5 = 3 ("Vinhos
    // <reserva>"), price "7,23" and stock 123 % 37 = 12.
    return {{QStringLiteral("Referencia"), QStringLiteral("REF%1").arg(i)},
            {QStringLiteral("Descricao"),
             QStringLiteral("Café com leite e açúcar mascavado nº %1 — pão de ló").arg(i)},
            {QStringLiteral("Familia"), families().at(i % families().size())},
            {QStringLiteral("Preco_Venda"), price(i)},
            {QStringLiteral("Unidade"), QStringLiteral("UN")},
            {QStringLiteral("Stock"), QString::number(i % 37)},
            {QStringLiteral("Imagem"), QStringLiteral("img\\produtos\\REF%1.png").arg(i)}};
}

inline QString catalogueReply(int rows) {
    return envelope(QStringLiteral("Mob"), dataSet(rows, catalogueRow));
}

// The articles of a product search: blanks in codes and names written as "_".
inline Fields productRow(int i) {
    // The price carries a blank on each side, and Servico is "S" on every fifth row starting with
    // row 0. Row 10 has " 2,10 ", "S" and "10,000" in Existencias.
    return {{QStringLiteral("Referencia"), QStringLiteral("REF_%1").arg(i)},
            {QStringLiteral("Descricao"),
             QStringLiteral("Pão_de_ló_com_açúcar nº %1 — «especial»").arg(i)},
            {QStringLiteral("Preco_Venda"), QStringLiteral(" %1 ").arg(price(i))},
            {QStringLiteral("Unidade"), QStringLiteral("UN")},
            {QStringLiteral("Stock"), QString::number(i % 37)},
            {QStringLiteral("Servico"), i % 5 == 0 ? QStringLiteral("S") : QStringLiteral("N")},
            {QStringLiteral("Existencias"), QStringLiteral("%1,000").arg(i % 211)}};
}

inline QString productReply(int rows) {
    return envelope(QStringLiteral("Mob"), dataSet(rows, productRow));
}

// A customer search of the entity register.
inline Fields entityRow(int i) {
    // Numbers are derived from the index, so they differ from row to row, but the postcode suffix
    // wraps at 1000: rows 12 and 1012 both get 3700-012.
    return {{QStringLiteral("Entidade"), QString::number(1000 + i)},
            {QStringLiteral("Nome"), QStringLiteral("João Gonçalves & Filhos, Lda. nº %1").arg(i)},
            {QStringLiteral("Contribuinte"), QString::number(500000000 + i * 7)},
            {QStringLiteral("Morada"), QStringLiteral("Rua da Conceição %1, 2.º Esq.").arg(i)},
            {QStringLiteral("Localidade"), QStringLiteral("São João da Madeira")},
            {QStringLiteral("Codigo_Postal"),
             QStringLiteral("3700-%1").arg(i % 1000, 3, 10, QLatin1Char('0'))},
            {QStringLiteral("Telefone"), QStringLiteral("256 %1").arg(100000 + i)},
            {QStringLiteral("Email"), QStringLiteral("cliente%1@exemplo.pt").arg(i)},
            {QStringLiteral("Tipo_Entidade"), QStringLiteral("C")}};
}

inline QString entityReply(int rows) {
    return envelope(QStringLiteral("SX"), dataSet(rows, entityRow));
}

// POS.XML: families with their products as attributes.
inline QString layoutReply(int products) {
    constexpr int kPerFamily = 40;
    QString xml = QStringLiteral("<Familias>");
    xml.reserve(products * 120);
    // Each pass writes one family and its block of up to 40 products. 100 products give three
    // families, of 40, 40 and 20.
    for (int first = 0; first < products; first += kPerFamily) {
        const int family = first / kPerFamily;
        // Codes start at 1 and keep rising while the names repeat after five, so family 6 has the
        // first name again. The text is filled in last, so that no later arg() can scan it for
        // placeholders.
        xml += QStringLiteral("<Codigo_Familia Codigo=\"%1\" Descricao=\"%2\">")
                   .arg(family + 1)
                   .arg(escaped(families().at(family % families().size())));
        // The index runs on across families, so the second one starts at REF40. The min() stops
        // the last family at the requested count.
        for (int i = first; i < std::min(products, first + kPerFamily); ++i) {
            // The description sits inside a quoted attribute, so its own quotes must be escaped or
            // they would end the value early.
            xml += QStringLiteral("<Produto Codigo_Produto=\"REF%1\" Descricao_Produto=\"%2\"/>")
                       .arg(i)
                       .arg(escaped(QStringLiteral("Galão & torrada \"da casa\" nº %1").arg(i)));
        }
        xml += QStringLiteral("</Codigo_Familia>");
    }
    return envelope(QStringLiteral("Mob"), xml + QStringLiteral("</Familias>"));
}

// A closed invoice-receipt as POS.Get 2.0 answers: the fiscal row with the
// company header as escaped HTML, then its lines.
inline QString closedDocumentReply(int lines = 12) {
    // The header values are constants and do not follow the number of lines. Cabecalho is plain
    // HTML here: its "<p>" becomes "&lt;p&gt;" in row() and "&amp;lt;p&amp;gt;" in envelope(). Obs
    // is null and still yields an empty element.
    QString rows = row({
        {QStringLiteral("Talao"), QStringLiteral("1042")},
        {QStringLiteral("Documento"), QStringLiteral("88231")},
        {QStringLiteral("Tipo_Documento"), QStringLiteral("FR")},
        {QStringLiteral("Serie"), QStringLiteral("2026A")},
        {QStringLiteral("Numero_Documento"), QStringLiteral("FR 2026A/157")},
        {QStringLiteral("Data_Documento"), QStringLiteral("2026-05-02 10:15:00")},
        {QStringLiteral("ATCUD"), QStringLiteral("JJ3Z4K7M-157")},
        {QStringLiteral("QRCode"),
         QStringLiteral("A:509876543*B:999999990*C:PT*D:FR*E:N*F:20260502*G:FR 2026A/157*"
                        "H:JJ3Z4K7M-157*I1:PT*I7:10.00*I8:2.30*N:2.30*O:12.30*Q:kT9c*R:1234")},
        {QStringLiteral("Hash"), QStringLiteral("kT9cQm2LxWvB8sYpZr41nH0qf")},
        {QStringLiteral("uNike"), QStringLiteral("FR 2026A/157")},
        {QStringLiteral("Empresa_Nome"), QStringLiteral("Café Central, Lda.")},
        {QStringLiteral("Morada"), QStringLiteral("Rua Augusta 12, 1100-053 Lisboa")},
        {QStringLiteral("NIF_Empresa"), QStringLiteral("509876543")},
        {QStringLiteral("Telefone"), QStringLiteral("213 456 789")},
        {QStringLiteral("Cabecalho"),
         QStringLiteral("<p>Café Central</p><p>Rua Augusta 12<br/>Lisboa</p>")},
        {QStringLiteral("Nome"), QStringLiteral("CONSUMIDOR FINAL")},
        {QStringLiteral("Contribuinte"), QStringLiteral("999999990")},
        {QStringLiteral("Obs"), QString()},
        {QStringLiteral("Valor_Liquido"), QStringLiteral("10,00")},
        {QStringLiteral("Valor_Impostos"), QStringLiteral("0,00")},
        {QStringLiteral("IVA"), QStringLiteral("2,30")},
        {QStringLiteral("Valor_Descontos"), QStringLiteral("0,00")},
        {QStringLiteral("Valor_Total"), QStringLiteral("12,30")},
        {QStringLiteral("Certificacao"),
         QStringLiteral("Processado por programa certificado n.º 1234/AT")},
        {QStringLiteral("EnvioAT"), QStringLiteral("Comunicado à AT em 2026-05-02 10:16")},
    });
    // Lines are numbered from 1, hence the inclusive bound. With zero lines only the header row
    // remains.
    for (int i = 1; i <= lines; ++i) {
        rows += row({{QStringLiteral("Numero_Linha"), QString::number(i)},
                     {QStringLiteral("Referencia"), QStringLiteral("CAF%1").arg(i)},
                     {QStringLiteral("Descricao"), QStringLiteral("Galão e torrada nº %1").arg(i)},
                     {QStringLiteral("Quantidade"), QStringLiteral("1,000")},
                     {QStringLiteral("Valor"), QStringLiteral("0,80")},
                     {QStringLiteral("Taxa"), QStringLiteral("23")},
                     {QStringLiteral("Valor_Linha_Total"), QStringLiteral("0,80")}});
    }
    // The wrapper is written by hand because header and lines have different fields, while
    // dataSet() takes all its rows from one callable. Both kinds are Table elements, told apart
    // only by their fields and order.
    return envelope(QStringLiteral("Mob"),
                    QStringLiteral("<NewDataSet>") + rows + QStringLiteral("</NewDataSet>"));
}

// Pos.IVA of the same document: one row per rate, an exempt one with its law.
inline QString vatSummaryReply() {
    // Taxed rows keep an empty Lei element, and only the ISE row fills it. Valor is Incidencia
    // times Taxa in percent, rounded to cents: 8,13 at 23 gives 1,87.
    const QString rows =
        row({{QStringLiteral("Impostos"), QStringLiteral("IVA")},
             {QStringLiteral("Incidencia"), QStringLiteral("8,13")},
             {QStringLiteral("Taxa"), QStringLiteral("23")},
             {QStringLiteral("Lei"), QString()},
             {QStringLiteral("Valor"), QStringLiteral("1,87")}}) +
        row({{QStringLiteral("Impostos"), QStringLiteral("IVA")},
             {QStringLiteral("Incidencia"), QStringLiteral("1,42")},
             {QStringLiteral("Taxa"), QStringLiteral("13")},
             {QStringLiteral("Lei"), QString()},
             {QStringLiteral("Valor"), QStringLiteral("0,18")}}) +
        row({{QStringLiteral("Impostos"), QStringLiteral("IVA")},
             {QStringLiteral("Incidencia"), QStringLiteral("0,94")},
             {QStringLiteral("Taxa"), QStringLiteral("6")},
             {QStringLiteral("Lei"), QString()},
             {QStringLiteral("Valor"), QStringLiteral("0,06")}}) +
        row({{QStringLiteral("Impostos"), QStringLiteral("ISE")},
             {QStringLiteral("Incidencia"), QStringLiteral("3,00")},
             {QStringLiteral("Taxa"), QStringLiteral("0")},
             {QStringLiteral("Lei"), QStringLiteral("M07 - Isento artigo 9.º do CIVA")},
             {QStringLiteral("Valor"), QStringLiteral("0,00")}});
    return envelope(QStringLiteral("Mob"),
                    QStringLiteral("<NewDataSet>") + rows + QStringLiteral("</NewDataSet>"));
}

}  // namespace bench
