// The fiscal-data and VAT-summary readers: accepted names, the rules that pick
// a value among them, and realistic replies of both actions.
#include "client/pos_field_lookup.h"
#include "client/pos_fiscal_parser.h"
#include "client/pos_iva_parser.h"
#include "foundation/pos_exception.h"
#include "foundation/xml_tree.h"

#include <QFile>
#include <QTest>

#include <functional>
#include <map>

namespace {

// Returns the fixture as text, decoded as UTF-8 so that accented names compare correctly.
// QFINDTESTDATA gives an empty path when nothing is found; that case and a failed open both end
// the whole run, so a missing file cannot pass for an empty reply.
QString fixture(const QString& name) {
    const QString path = QFINDTESTDATA(QStringLiteral("fixtures/fiscal/") + name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qFatal("missing fixture %s", qPrintable(name));
    }
    return QString::fromUtf8(file.readAll());
}

// Wraps the leaves in a SOAP envelope with a single Table row. They are inserted as they are,
// without escaping, so the caller must pass well-formed XML.
QString reply(const QString& leaves) {
    return QStringLiteral(
               "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<soap:Body><MobResponse><MobResult><Table>") +
           leaves +
           QStringLiteral("</Table></MobResult></MobResponse></soap:Body></soap:Envelope>");
}

const QString kNone = QStringLiteral("<none>");

QString shown(const std::optional<QString>& text) {
    return text.value_or(kNone);
}

// The ISO form ends in Z for a UTC time and has no suffix for a local one, so comparing the text
// also checks which of the two the parser chose.
QString shown(const std::optional<QDateTime>& date) {
    return date ? date->toString(Qt::ISODate) : kNone;
}

// Every field of the record by name, so that tables can name the one they check.
QString fieldOf(const PosFiscalData& data, const QString& field) {
    // Built on the first call and kept for later ones. The customer name and VAT number are
    // returned without shown(), because they are not optional: when missing they come out empty,
    // not as kNone.
    static const std::map<QString, std::function<QString(const PosFiscalData&)>> fields = {
        {"number", [](const PosFiscalData& d) { return shown(d.number()); }},
        {"documentId", [](const PosFiscalData& d) { return shown(d.documentId()); }},
        {"documentType", [](const PosFiscalData& d) { return shown(d.documentType()); }},
        {"series", [](const PosFiscalData& d) { return shown(d.series()); }},
        {"date", [](const PosFiscalData& d) { return shown(d.date()); }},
        {"atcud", [](const PosFiscalData& d) { return shown(d.atcud()); }},
        {"qrData", [](const PosFiscalData& d) { return shown(d.qrData()); }},
        {"hash", [](const PosFiscalData& d) { return shown(d.hash()); }},
        {"uniqueId", [](const PosFiscalData& d) { return shown(d.uniqueId()); }},
        {"companyName", [](const PosFiscalData& d) { return shown(d.companyName()); }},
        {"companyAddress", [](const PosFiscalData& d) { return shown(d.companyAddress()); }},
        {"companyVat", [](const PosFiscalData& d) { return shown(d.companyVat()); }},
        {"companyPhone", [](const PosFiscalData& d) { return shown(d.companyPhone()); }},
        {"companyHeader", [](const PosFiscalData& d) { return shown(d.companyHeader()); }},
        {"customerName", [](const PosFiscalData& d) { return d.customerName(); }},
        {"customerVat", [](const PosFiscalData& d) { return d.customerVat(); }},
        {"observations", [](const PosFiscalData& d) { return shown(d.observations()); }},
        {"netAmount", [](const PosFiscalData& d) { return shown(d.netAmount()); }},
        {"taxAmount", [](const PosFiscalData& d) { return shown(d.taxAmount()); }},
        {"discounts", [](const PosFiscalData& d) { return shown(d.discounts()); }},
        {"total", [](const PosFiscalData& d) { return shown(d.total()); }},
        {"certificationText", [](const PosFiscalData& d) { return shown(d.certificationText()); }},
        {"atSubmissionText", [](const PosFiscalData& d) { return shown(d.atSubmissionText()); }},
    };
    const auto found = fields.find(field);
    // A misspelt field in a table ends the run here instead of showing up as an odd value.
    if (found == fields.end()) {
        qFatal("unknown field %s", qPrintable(field));
    }
    return found->second(data);
}

// Gives the expected text of a date without an offset. It is built in the machine's own time zone,
// so the expectation does not depend on where the tests run.
QString local(int year, int month, int day, int hour, int minute, int second) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toString(Qt::ISODate);
}

// Turns rows into text so that a failed comparison prints readable values, in the order in which
// the parser returned them.
QStringList describe(const QList<PosIvaSummary>& summaries) {
    QStringList result;
    for (const PosIvaSummary& summary : summaries) {
        result << summary.toString();
    }
    return result;
}

// Expected rows go through the same toString() as the parsed ones, so a change of its format
// leaves these tables valid; ivaSummaryText pins the format itself. The five arguments are all
// strings, so a swapped pair would still compile.
QString summary(const QString& imposto, const QString& incidencia, const QString& taxa,
                const QString& lei, const QString& valor) {
    return PosIvaSummary(imposto, incidencia, taxa, lei, valor).toString();
}

}  // namespace

// The tests feed reply text straight to the parsers, so no server is involved. No slot leaves
// state behind that another relies on.
class TestPosFiscalParser : public QObject {
    Q_OBJECT

  private slots:
    // Each row is the smallest reply that shows one rule of choice. The field column must be a key
    // of the map in fieldOf.
    void fieldRules_data() {
        QTest::addColumn<QString>("leaves");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");

        // Both names match exactly, so the parser's own list of names decides. The second leaf
        // wins although the first comes earlier in the reply.
        QTest::newRow("exact names: list order wins")
            << "<NumeroDocumento>12</NumeroDocumento><Numero_Documento>13</Numero_Documento>"
            << "number"
            << "13";
        // Case and punctuation in the element name are ignored when no exact name matches, and the
        // value is trimmed from " 44 " to "44".
        QTest::newRow("normalised name") << "<NUMERO-DOCUMENTO> 44 </NUMERO-DOCUMENTO>"
                                         << "number"
                                         << "44";
        // Neither leaf matches exactly. Among normalised matches the order of the reply decides,
        // unlike in the exact case above.
        QTest::newRow("normalised names: reply order wins")
            << "<NUM-DOCUMENTO>A</NUM-DOCUMENTO><NUMERO.DOCUMENTO>B</NUMERO.DOCUMENTO>"
            << "number"
            << "A";
        // A blank value counts as missing, even under an exactly matching name, so the search
        // moves on to SERIES.
        QTest::newRow("blank exact value falls through") << "<Serie> </Serie><SERIES>B</SERIES>"
                                                         << "series"
                                                         << "B";
        QTest::newRow("missing field") << "<Outro>1</Outro>"
                                       << "series" << kNone;
        // Amounts have a rule of their own: 0,00 is passed over as long as another accepted name
        // holds more than zero. Taking the first non-blank value would report a total of 0,00.
        QTest::newRow("first amount above zero")
            << "<Valor_Total>0,00</Valor_Total><Total>15,20</Total>"
            << "total"
            << "15,20";
        // With no better candidate the zero is returned as it was sent, not treated as missing.
        QTest::newRow("zero amount alone is kept") << "<Valor_Total>0,00</Valor_Total>"
                                                   << "total"
                                                   << "0,00";
        QTest::newRow("tax amount under a later name")
            << "<Valor_Impostos>0,00</Valor_Impostos><IVA>2,30</IVA>"
            << "taxAmount"
            << "2,30";
        // The point groups thousands and the comma marks decimals. The amount must be understood
        // to be above zero, yet the text comes back unchanged.
        QTest::newRow("amount with thousands")
            << "<Total>0</Total><TotalDocumento>1.234,50</TotalDocumento>"
            << "total"
            << "1.234,50";
        // The value stays readable here although hasFiscalIdentity does not accept it as proof of
        // an issued document.
        QTest::newRow("ATCUD of 0 is kept") << "<ATCUD>0</ATCUD>"
                                            << "atcud"
                                            << "0";
        // Unlike the ATCUD, a QR text of 0 is dropped at once, so nobody is handed a code with no
        // content.
        QTest::newRow("QR of 0 alone is none") << "<QRCode>0</QRCode>"
                                               << "qrData" << kNone;
        // "ATCUD:0" is a placeholder too, and skipping it must lead on to the next accepted name
        // instead of ending the search.
        QTest::newRow("QR placeholder skipped")
            << "<QRCode>ATCUD:0</QRCode><QrData>A:1*B:2</QrData>"
            << "qrData"
            << "A:1*B:2";
        QTest::newRow("hash of 0,00 is none") << "<Hash>0,00</Hash>"
                                              << "hash" << kNone;
        // A bare NIF does not say whose number it is. This row and the next one show that the same
        // leaf is accepted for the company and for the customer.
        QTest::newRow("NIF for the company") << "<NIF>501234567</NIF>"
                                             << "companyVat"
                                             << "501234567";
        QTest::newRow("NIF for the customer") << "<NIF>501234567</NIF>"
                                              << "customerVat"
                                              << "501234567";
        // Read through a plain string, so the expectation is empty and not kNone.
        QTest::newRow("customer name none is empty") << "<Outro>1</Outro>"
                                                     << "customerName"
                                                     << "";
        QTest::newRow("header with cedilla") << "<Cabeçalho>Loja</Cabeçalho>"
                                             << "companyHeader"
                                             << "Loja";
        // A blank between date and time is accepted in place of the T.
        QTest::newRow("date with a space") << "<Data_Documento>2024-05-02 10:15:00</Data_Documento>"
                                           << "date" << local(2024, 5, 2, 10, 15, 0);
        // A missing time becomes midnight, local time.
        QTest::newRow("date alone") << "<Data>2024-05-02</Data>"
                                    << "date" << local(2024, 5, 2, 0, 0, 0);
        // The Z is respected: the result stays in UTC instead of being read as 10:15 local time.
        QTest::newRow("date with an offset")
            << "<Date>2024-05-02T10:15:00Z</Date>"
            << "date" << QDateTime(QDate(2024, 5, 2), QTime(10, 15), Qt::UTC).toString(Qt::ISODate);
        // A date that cannot be read gives no value; it does not make the whole reply fail.
        QTest::newRow("date in another format") << "<Data>02/05/2024</Data>"
                                                << "date" << kNone;
    }

    void fieldRules() {
        QFETCH(QString, leaves);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QCOMPARE(fieldOf(PosFiscalParser::parse(reply(leaves)), field), expected);
    }

    // Each expected entry is "field=value" with a key known to fieldOf. The rows spell out the
    // absent fields as well, so a value that turns up in the wrong field is noticed.
    void fiscalReplies_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("issued");

        // The parser hands values on raw: the header keeps its markup and the customer stays
        // "CONSUMIDOR FINAL". Tidying them for display is not its task.
        QTest::newRow("elements")
            << "fiscal_elements.xml"
            << QStringList{"number=FR 2024A/157",
                           "documentId=88231",
                           "documentType=FR",
                           "series=2024A",
                           "date=" + local(2024, 5, 2, 10, 15, 0),
                           "atcud=JJ3Z4K7M-157",
                           "qrData=A:509876543*B:999999990*C:PT*D:FR*E:N*F:20240502*G:FR "
                           "2024A/157*H:JJ3Z4K7M-157*I1:PT*I7:10.00*I8:2.30*N:2.30*O:12.30*Q:kT9c*"
                           "R:1234",
                           "hash=kT9cQm2LxWvB8sYp",
                           "uniqueId=FR 2024A/157",
                           "companyName=Café Central, Lda.",
                           "companyAddress=Rua Augusta 12, 1100-053 Lisboa",
                           "companyVat=509876543",
                           "companyPhone=213 456 789",
                           "companyHeader=<p>Café Central</p><p>Rua Augusta 12<br/>Lisboa</p>",
                           "customerName=CONSUMIDOR FINAL",
                           "customerVat=999999990",
                           "observations=<none>",
                           "netAmount=10,00",
                           "taxAmount=2,30",
                           "discounts=0,00",
                           "total=12,30",
                           "certificationText=Processado por programa certificado n.º 1234/AT",
                           "atSubmissionText=Comunicado à AT em 2024-05-02 10:16"}
            << true;
        QTest::newRow("escaped, other names")
            << "fiscal_escaped.xml"
            << QStringList{"number=FS B/22",
                           "documentId=<none>",
                           "documentType=FS",
                           "series=B",
                           "date=" + local(2024, 11, 30, 23, 59, 58),
                           "atcud=ABCD1234-22",
                           "qrData=A:501234567*B:123456789*C:PT*D:FS*G:FS "
                           "B/22*H:ABCD1234-22*O:18.70",
                           "hash=Zx81",
                           "uniqueId=<none>",
                           "companyName=Mercearia Boa Vida",
                           "companyAddress=Largo do Carmo 3, Porto",
                           "companyVat=501234567",
                           "companyPhone=<none>",
                           "companyHeader=Mercearia Boa Vida",
                           "customerName=Ana Lopes",
                           "customerVat=123456789",
                           "observations=Entregar ao balcão",
                           "netAmount=15,20",
                           "taxAmount=3,50",
                           "discounts=<none>",
                           "total=18,70",
                           "certificationText=Processado por programa certificado n.º 1234/AT",
                           "atSubmissionText=<none>"}
            << true;
        // A document id, a type and a total are present, yet the document does not count as
        // issued: it has no number and no QR text, and its ATCUD is 0.
        QTest::newRow("not issued yet") << "fiscal_pending.xml"
                                        << QStringList{"number=<none>",
                                                       "documentId=88232",
                                                       "documentType=FR",
                                                       "series=<none>",
                                                       "date=<none>",
                                                       "atcud=0",
                                                       "qrData=<none>",
                                                       "hash=<none>",
                                                       "uniqueId=<none>",
                                                       "companyName=<none>",
                                                       "companyAddress=<none>",
                                                       "companyVat=<none>",
                                                       "companyPhone=<none>",
                                                       "companyHeader=<none>",
                                                       "customerName=",
                                                       "customerVat=",
                                                       "observations=<none>",
                                                       "netAmount=<none>",
                                                       "taxAmount=<none>",
                                                       "discounts=<none>",
                                                       "total=4,10",
                                                       "certificationText=<none>",
                                                       "atSubmissionText=<none>"}
                                        << false;
    }

    // The actual list is built from the keys of the expected one, so both have the same length and
    // order and a failure points at the field that differs.
    void fiscalReplies() {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        QFETCH(bool, issued);
        const PosFiscalData data = PosFiscalParser::parse(fixture(file));
        QStringList actual;
        for (const QString& line : expected) {
            // The key is what stands before the first equals sign, so "number=FR 2024A/157" gives
            // "number", and a value may contain further equals signs.
            const QString field = line.section(QLatin1Char('='), 0, 0);
            actual << field + QLatin1Char('=') + fieldOf(data, field);
        }
        QCOMPARE(actual, expected);
        QCOMPARE(data.hasFiscalIdentity(), issued);
        QVERIFY(!data.fields().isEmpty());
    }

    // The raw map keeps the element names as sent, so these lookups need the exact spelling and do
    // not go through the accepted names.
    void rawFieldsKeepReplyNames() {
        const PosFiscalData data = PosFiscalParser::parse(fixture("fiscal_elements.xml"));
        QCOMPARE(data.fields().value(u"Talao"), u"1042");
        // Line fields are there too; the first line's value of a name wins.
        QCOMPARE(data.fields().value(u"Referencia"), u"CAF01");
        // contains() is asked because value() returns an empty string both for a missing name and
        // for an empty value.
        QVERIFY(!data.fields().contains(u"Obs"));
    }

    // The document's own lines beside its fiscal row: "number|reference|
    // description|quantity|unit value|line total|rate" per line.
    void documentLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // The closing bar is the empty rate. The line totals 1,60 and 10,70 add up to 12,30, the
        // total of the same fixture, which shows that no line is lost or read twice.
        QTest::newRow("rows beside the fiscal row")
            << fixture("fiscal_elements.xml")
            << QStringList{"1|CAF01|Café|2|0,80|1,60|", "2|TOS02|Tosta mista|1|10,70|10,70|"};
        QTest::newRow("the fiscal row alone") << fixture("fiscal_pending.xml") << QStringList();
        QTest::newRow("no row at all") << fixture("fiscal_escaped.xml") << QStringList();
        // The first Table holds only document fields and must not become a line. In the second,
        // the rate has to come from Taxa_Imposto, 13; the IVA leaf with 0.12 must not be taken for
        // it.
        QTest::newRow("carried as escaped text, the rate under its ticket name")
            << QStringLiteral(
                   "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                   "<soap:Body><MobResponse><MobResult>&lt;NewDataSet&gt;&lt;Table&gt;&lt;Talao&gt;"
                   "7&lt;/Talao&gt;&lt;Tipo_"
                   "Documento&gt;FS&lt;/Tipo_Documento&gt;&lt;/Table&gt;&lt;Table&gt;&lt;Numero_"
                   "Linha&gt;3&lt;/Numero_Linha&gt;&lt;Referencia&gt;AGUA&lt;/Referencia&gt;&lt;"
                   "Descricao&gt;Água&lt;/Descricao&gt;&lt;Quantidade&gt;1&lt;/Quantidade&gt;&lt;"
                   "Valor&gt;1.00&lt;/Valor&gt;&lt;Valor_Linha_Total&gt;1.00&lt;/Valor_Linha_"
                   "Total&gt;&lt;Taxa_Imposto&gt;13&lt;/Taxa_Imposto&gt;&lt;IVA&gt;0.12&lt;/"
                   "IVA&gt;&lt;/Table&gt;&lt;/NewDataSet&gt;</MobResult></MobResponse>"
                   "</soap:Body></soap:Envelope>")
            << QStringList{"3|AGUA|Água|1|1.00|1.00|13"};
        // Having an article reference is not enough; without a quantity the row is taken as part
        // of the document.
        QTest::newRow("a row naming an article without a quantity is no line")
            << reply(QStringLiteral("<Talao>7</Talao><Referencia>CAFE</Referencia>"))
            << QStringList();
    }
    void documentLines() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QStringList actual;
        // A part that is absent leaves an empty piece between two bars, so a value that slips into
        // the neighbouring field changes the joined text.
        for (const LinhaPos& line : PosFiscalParser::lines(text)) {
            actual << QStringList{line.numeroLinha,       line.referencia, line.descricao,
                                  line.quantidade,        line.valor,      line.valorLinhaTotal,
                                  line.percentagemImposto}
                          .join(QLatin1Char('|'));
        }
        QCOMPARE(actual, expected);
    }

    // Read on its own, a fault must raise, or the caller would take it for a document without
    // lines. issuedDocument treats the same reply differently, as the next test shows.
    void documentLinesOfAFaultRaise() {
        QVERIFY_THROWS_EXCEPTION(
            FormatException,
            PosFiscalParser::lines(QStringLiteral(
                "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                "<soap:Body><soap:Fault><faultstring>Talão inexistente</faultstring></soap:Fault>"
                "</soap:Body></soap:Envelope>")));
    }

    // The fiscal data and the lines of one reply; lines that cannot be read
    // leave the document its fiscal data, which alone must be readable.
    void issuedDocument() {
        const PosIssuedDocument whole =
            PosFiscalParser::issuedDocument(fixture("fiscal_elements.xml"));
        // Compared with what parse gives for the same reply instead of a fixed number, so that the
        // two ways of reading cannot drift apart.
        QCOMPARE(whole.fiscal.number(),
                 PosFiscalParser::parse(fixture("fiscal_elements.xml")).number());
        QVERIFY(whole.fiscal.hasFiscalIdentity());
        QCOMPARE(whole.lines.size(), 2);
        QCOMPARE(whole.lines.last().referencia, u"TOS02");

        // The same kind of fault that makes lines() raise gives an empty list here. Its text stays
        // available among the raw fields, so a caller can still find out why there is no fiscal
        // identity.
        const PosIssuedDocument fault = PosFiscalParser::issuedDocument(QStringLiteral(
            "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
            "<soap:Body><soap:Fault><faultstring>Talão inexistente</faultstring></soap:Fault>"
            "</soap:Body></soap:Envelope>"));
        QVERIFY(fault.lines.isEmpty());
        QVERIFY(!fault.fiscal.hasFiscalIdentity());
        QCOMPARE(fault.fiscal.fields().value(u"faultstring"), u"Talão inexistente");

        // Text that is not well-formed leaves no fiscal data to return either, so this error is
        // passed on and not turned into an empty document.
        QVERIFY_THROWS_EXCEPTION(XmlParseError,
                                 PosFiscalParser::issuedDocument(QStringLiteral("<a>")));
    }

    // Broken text and blank text are kept apart: an unclosed element or a bare message raises,
    // while a blank or null reply gives an empty result.
    void unreadableReplyRaises() {
        QVERIFY_THROWS_EXCEPTION(XmlParseError, PosFiscalParser::parse(QStringLiteral("<a>")));
        QVERIFY_THROWS_EXCEPTION(XmlParseError, PosIvaParser::parse(QStringLiteral("Erro 500")));
        QVERIFY(!PosFiscalParser::parse(QStringLiteral("  ")).hasFiscalIdentity());
        QVERIFY(PosIvaParser::parse(QString()).isEmpty());
    }

    // A leaf's text lies one level below the leaf: a walk that reads it in
    // place must still refuse one past the deepest level.
    void deepLeafRaises_data() {
        QTest::addColumn<int>("wrappers");
        QTest::addColumn<QString>("leaf");
        QTest::addColumn<bool>("raises");
        // With the root at level 0, the wrappers fill the levels below it. If the limit were 10, 8
        // wrappers would put the leaf at level 9 and its text at 10, which is allowed; a ninth
        // would push the text to 11. An empty leaf has no text, so it may itself stand at the
        // deepest level.
        const int deepest = XmlElement::kMaxDepth;
        QTest::newRow("text at the deepest level") << deepest - 2 << "<Taxa>6</Taxa>" << false;
        QTest::newRow("text past it") << deepest - 1 << "<Taxa>6</Taxa>" << true;
        QTest::newRow("empty leaf at the deepest level") << deepest - 1 << "<Taxa/>" << false;
    }

    void deepLeafRaises() {
        QFETCH(int, wrappers);
        QFETCH(QString, leaf);
        QFETCH(bool, raises);
        // The root element r is added outside the wrappers, so it takes a level that the wrapper
        // count does not include.
        const QString reply = QStringLiteral("<r>") + QStringLiteral("<a>").repeated(wrappers) +
                              leaf + QStringLiteral("</a>").repeated(wrappers) +
                              QStringLiteral("</r>");
        // Catches only XmlParseError. An exception of another type escapes and fails the test, so
        // it cannot be mistaken for the expected refusal.
        const auto raised = [](const std::function<void()>& read) {
            try {
                read();
            } catch (const XmlParseError&) {
                return true;
            }
            return false;
        };
        // Both parsers get the same text and must draw the limit at the same level.
        QCOMPARE(raised([&] { PosFiscalParser::parse(reply); }), raises);
        QCOMPARE(raised([&] { PosIvaParser::parse(reply); }), raises);
    }

    // One usable value among number, ATCUD and QR text is enough. The rows mix absent values,
    // blank ones and placeholders, none of which may count.
    void hasFiscalIdentity_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("atcud");
        QTest::addColumn<QString>("qr");
        QTest::addColumn<bool>("issued");

        // The three values are present but empty of meaning: a blank number, an ATCUD of 0 and the
        // QR placeholder.
        QTest::newRow("placeholders only") << " "
                                           << "0"
                                           << "ATCUD:0" << false;
        QTest::newRow("nothing") << kNone << kNone << kNone << false;
        QTest::newRow("number") << "FR A/1" << kNone << kNone << true;
        QTest::newRow("ATCUD without number") << ""
                                              << "JJ3Z-1" << kNone << true;
        // The placeholder is recognised whatever its case and with a blank after the colon.
        QTest::newRow("lower-case placeholder") << ""
                                                << "atcud: 0" << kNone << false;
        QTest::newRow("QR without number") << ""
                                           << "0"
                                           << "A:1*B:2" << true;
    }

    void hasFiscalIdentity() {
        QFETCH(QString, number);
        QFETCH(QString, atcud);
        QFETCH(QString, qr);
        QFETCH(bool, issued);
        // Turns kNone into a missing value and leaves "" as a value that is present but empty, so
        // the table covers both states.
        const auto value = [](const QString& text) {
            return text == kNone ? std::nullopt : std::optional<QString>(text);
        };
        const PosFiscalData data(
            {.number = value(number), .atcud = value(atcud), .qrData = value(qr)});
        QCOMPARE(data.hasFiscalIdentity(), issued);
    }

    // The same name rules work on a map of fields, without any XML. "cliente_nome" is found
    // despite its lower case, and the blank Contribuinte gives way to Nif. An empty map yields an
    // empty name.
    void customerFromRow() {
        const PosFieldMap row{
            {"Talao", "12"}, {"cliente_nome", "Rui Sá"}, {"Nif", "123"}, {"Contribuinte", " "}};
        QCOMPARE(PosFiscalParser::customerNameFromFields(row), u"Rui Sá");
        QCOMPARE(PosFiscalParser::customerVatFromFields(row), u"123");
        QCOMPARE(PosFiscalParser::customerNameFromFields(PosFieldMap{}), QString());
    }

    void lookupValues() {
        const PosFieldMap fields{
            {"Total", "5"}, {"Valor_Total", "5"}, {"TOTAL_", "7"}, {"total", "5"}};
        constexpr QStringView names[] = {u"Valor_Total", u"Total"};
        // Exact names come first, in the order of the names array: Valor_Total gives 5 and Total
        // gives 5 again. The normalised matches follow: TOTAL_ adds 7, while the 5 under "total"
        // is already there and is left out. The result is 5, 5, 7.
        const PosFieldLookup lookup(fields);
        // Exact names may repeat a value; normalised matches add only new ones.
        QCOMPARE(lookup.valuesFor(names), QStringList({"5", "5", "7"}));
        // Lower case, with the underscore removed and the digit kept. The ç is dropped, not turned
        // into a c, so "Cabecalho" would normalise to something else.
        QCOMPARE(PosFieldLookup::normalizedName(u"Cabeçalho_2"), u"cabealho2");
    }

    // The three replies carry the same rows in different wrappings, so they share their
    // expectations. The figures fit together: 23 % of 10,00 is 2,30 and 6 % of 5,00 is 0,30.
    void ivaReplies_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");

        const QString iva23 = summary("IVA", "10,00", "23", "", "2,30");
        const QString iva6 = summary("IVA", "5,00", "6", "", "0,30");
        const QString exempt =
            summary("ISE", "3,00", "0", "M07 - Isento artigo 9.º do CIVA", "0,00");
        // The parser asks for more than hasAnyValue, which is true for a summary that holds only a
        // law.
        QTest::newRow("elements; a law alone is no row")
            << "iva_elements.xml" << QStringList{iva23, iva6, exempt};
        QTest::newRow("escaped once, upper-case TAXA")
            << "iva_escaped.xml" << QStringList{iva23, iva6};
        // No single element holds the complete document here, so the pieces have to be put
        // together before the rows can be read.
        QTest::newRow("cut over sibling elements")
            << "iva_split.xml" << QStringList{iva23, iva6, exempt};
    }

    void ivaReplies() {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(PosIvaParser::parse(fixture(file))), expected);
    }

    // These rows settle when carried documents are read apart, together or not at all, and that a
    // row is not reported twice.
    void ivaRowsOnce_data() {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QStringList>("expected");

        const QString row = "&lt;Table&gt;&lt;Taxa&gt;23&lt;/Taxa&gt;&lt;/Table&gt;";
        const QString other = "&lt;Table&gt;&lt;Taxa&gt;6&lt;/Taxa&gt;&lt;/Table&gt;";
        const QString taxa23 = summary("", "", "23", "", "");
        const QString taxa6 = summary("", "", "6", "", "");
        // Each element carries a whole document. Both are read, and their rows keep the order of
        // the reply.
        QTest::newRow("two results, one document each")
            << "<Body><A>" + row + "</A><B>" + other + "</B></Body>" << QStringList{taxa23, taxa6};
        // The text of N follows the carried document without belonging to it; it must neither
        // spoil the parsing nor add a row.
        QTest::newRow("result with trailing text")
            << "<Body><A>" + row + "</A><N>1</N></Body>" << QStringList{taxa23};
        // The repeated document adds nothing, so its tax is not counted twice by whoever sums the
        // rows.
        QTest::newRow("same document twice")
            << "<Body><A>" + row + "</A><B>" + row + "</B></Body>" << QStringList{taxa23};
        // Finding rows as real elements must not stop the search inside text, and the reverse
        // holds too: 13 comes from the elements, 23 from the carried document.
        QTest::newRow("rows beside a carried document")
            << "<Body><Table><Taxa>13</Taxa></Table><A>" + row + "</A></Body>"
            << QStringList{summary("", "", "13", "", ""), taxa23};
        // Decoded, the text of A is an unclosed Table. Inside a reply that is well-formed itself
        // such text is ignored, whereas the same fault in the reply raises.
        QTest::newRow("nested text that does not parse")
            << "<Body><A>&lt;Table&gt;</A><Table><Valor>1</Valor></Table></Body>"
            << QStringList{summary("", "", "", "", "1")};
        // One decoding leaves "&lt;Table&gt;", which is still text. It is not decoded a second
        // time, so no row is found.
        QTest::newRow("escaped twice is not read")
            << "<Body><A>&amp;lt;Table&amp;gt;&amp;lt;Taxa&amp;gt;23&amp;lt;/Taxa&amp;gt;&amp;lt;/"
               "Table&amp;gt;</A></Body>"
            << QStringList{};
        // The empty Taxa is passed over, 23 is taken and the later 6 is ignored. Imposto comes
        // last in the row, so the order of the leaves does not matter.
        QTest::newRow("first value of a name, blanks skipped")
            << "<Table><Taxa/><Taxa>23</Taxa><Taxa>6</Taxa><Imposto>IVA</Imposto></Table>"
            << QStringList{summary("IVA", "", "23", "", "")};
    }

    void ivaRowsOnce() {
        QFETCH(QString, xml);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(PosIvaParser::parse(xml)), expected);
    }

    void ivaSummaryText() {
        const PosIvaSummary row("IVA", "10,00", "23", "", "2,30");
        // Pins the text form with a literal, which the tables cannot do because their expectations
        // come from toString() as well.
        QCOMPARE(row.toString(),
                 u"PosIvaSummary(imposto=IVA, incidencia=10,00, taxa=23, lei=, valor=2,30)");
        QVERIFY(row.hasAnyValue());
        // A blank or a tab counts as no value, as an empty string does.
        QVERIFY(!PosIvaSummary(" ", "", "\t", "", "").hasAnyValue());
        QVERIFY(PosIvaSummary("", "", "", "M07", "").hasAnyValue());
    }
};

// Runs with a core application and no GUI, as nothing here draws. The include below brings in the
// moc output that the Q_OBJECT class needs in a source file.
QTEST_GUILESS_MAIN(TestPosFiscalParser)
#include "tst_pos_fiscal_parser.moc"
