// The partial-close request as the transport sends it, the inputs it refuses
// before anything is built, and the acknowledgement it must get back.
#include "client/pos_partial_close_contract.h"
#include "foundation/pos_exception.h"
#include "foundation/xml_text.h"
#include "settings/build_settings.h"

#include <QTest>

#include <limits>

namespace {

// Sets just the three session values that the envelope carries; the other fields keep their
// defaults.
GlobalData session(const QString& key, const QString& empresa, const QString& user) {
    GlobalData::Fields fields;
    fields.sessao = key;
    fields.empresa = empresa;
    fields.utilizador = user;
    return GlobalData(fields);
}

PosPartialCloseLine line(const QString& number, const QString& documentLine,
                         const QString& reference, double quantity) {
    PosPartialCloseLine chosen;
    chosen.numeroLinha = number;
    chosen.numeroLinhaDocumento = documentLine;
    chosen.referencia = reference;
    chosen.quantidadeEscolhida = quantity;
    return chosen;
}

// A valid invoice close that the tests alter one aspect at a time, so a refusal can be traced to
// that change. The amount has a decimal comma on purpose, to show where it is kept and where it
// becomes a point. Customer data and payment parts stay empty.
PosPartialCloseContract::Document document() {
    PosPartialCloseContract::Document close;
    close.ticket = QStringLiteral("1001");
    close.table = QStringLiteral("5");
    close.docType = QStringLiteral("FS");
    close.series = QStringLiteral("A");
    close.paymentType = QStringLiteral("NU");
    close.amount = QStringLiteral("12,50");
    close.lines = {line(QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("CAFE"), 0.5)};
    return close;
}

// The line feeds and blanks between the namespace attributes belong to the expected text: they sit
// inside a tag and are still there after compactXml.
const QString kEnvelopeHead = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
    "               xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"\n"
    "               xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>");

// The body is inserted unescaped, so a case decides for itself whether the result holds real
// elements or escaped text.
QString ack(const QString& body) {
    return QStringLiteral(
               "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<soap:Body><MobResponse><MobResult>%1</MobResult></MobResponse></soap:Body>"
               "</soap:Envelope>")
        .arg(body);
}

}  // namespace

// Two tests read the envelope that buildSoapEnvelope returns, one feeds it lines it must refuse,
// and the last hands replies to parseAck together with the identifier "C1" that was sent.
class TstPosPartialCloseContract : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls init before and cleanup after each test function, and for each data row too.
    // The namespace lives in a BuildSettings instance shared by the whole process, so it is put
    // back to defaults to keep one test's value out of the next.
    void init() { BuildSettings::instance().serviceNamespaceUri = QStringLiteral("urn:pos/"); }
    void cleanup() { BuildSettings::instance() = BuildSettings{}; }

    void creditNoteEnvelopeEscapesEveryValue() {
        // Replaces the value set by init with one that needs escaping, since the namespace lands
        // in an attribute.
        BuildSettings::instance().serviceNamespaceUri = QStringLiteral("urn:a&b/");
        PosPartialCloseContract::Document close = document();
        // The blanks and lower case go out unchanged, yet the type must still be recognised as a
        // credit note: that is what brings Serial, Number and Raison into the envelope.
        close.docType = QStringLiteral(" nc ");
        close.series = QStringLiteral("S<1>");
        close.vatNumber = QStringLiteral("501234567");
        close.name = QStringLiteral("Zé & \"Filhos\"");
        close.email = QStringLiteral("o'neil@example.com");
        // The blanks around " 1 " and after "A&B" must survive, so values are escaped but not
        // trimmed on their way out.
        close.lines = {
            line(QStringLiteral(" 1 "), QStringLiteral("11"), QStringLiteral("A&B "), 2),
            line(QStringLiteral("2"), QStringLiteral("12"), QStringLiteral("<T>"), 0.25)};
        // Of each part just the type and the amount are sent; the description in the middle does
        // not appear in the envelope. The comma becomes a point while the decimals stay as
        // written: "10,00" gives "10.00" and "2,5" gives "2.5".
        close.parts = {{QStringLiteral("NU"), QStringLiteral("Numerário"), QStringLiteral("10,00")},
                       {QStringLiteral("MB"), QStringLiteral("Multibanco"), QStringLiteral("2,5")}};

        const QString envelope = PosPartialCloseContract::buildSoapEnvelope(
            session(QStringLiteral("K&1"), QStringLiteral("A&B"), QStringLiteral("<ana>")),
            QStringLiteral("C\"1"), close);

        // Comparing the whole text checks the order of the elements as well as their values. The
        // ticket appears twice, as Query and as Talao, and empty customer fields are sent as empty
        // elements instead of being left out.
        QCOMPARE(compactXml(envelope),
                 kEnvelopeHead +
                     QStringLiteral(
                         "<Mob xmlns=\"urn:a&amp;b/\"><Session>K&amp;1</Session><job>"
                         "<xml ComId=\"C&quot;1\"><Action>POS.PartialClose</Action>"
                         "<Version>1.0</Version><Query>1001</Query><Empresa>A&amp;B</Empresa>"
                         "<User>&lt;ana&gt;</User><Table>5</Table><Talao>1001</Talao>"
                         "<Doc_Type> nc </Doc_Type><Serie>S&lt;1&gt;</Serie>"
                         "<Payment_Type>NU</Payment_Type><Amount>12,50</Amount>"
                         "<Contribuinte>501234567</Contribuinte>"
                         "<Nome>Zé &amp; &quot;Filhos&quot;</Nome><Telefone></Telefone>"
                         "<Email>o&apos;neil@example.com</Email><Serial></Serial><Number></Number>"
                         "<Raison></Raison><Linhas><Linha><Numero_Linha> 1 </Numero_Linha>"
                         "<Numero_Linha_Documento>11</Numero_Linha_Documento>"
                         "<Reference>A&amp;B </Reference><Quantity>2.000</Quantity></Linha>"
                         "<Linha><Numero_Linha>2</Numero_Linha>"
                         "<Numero_Linha_Documento>12</Numero_Linha_Documento>"
                         "<Reference>&lt;T&gt;</Reference><Quantity>0.250</Quantity></Linha>"
                         "</Linhas><Pagamentos><Pagamento><Payment_Type>NU</Payment_Type>"
                         "<Amount>10.00</Amount></Pagamento><Pagamento>"
                         "<Payment_Type>MB</Payment_Type><Amount>2.5</Amount></Pagamento>"
                         "</Pagamentos></xml></job></Mob></soap:Body></soap:Envelope>"));
    }

    // Without payment parts the whole amount is one part; only the part's
    // amount goes with a point. Quantities always have three decimals.
    void invoiceReceiptWithoutPartsPaysTheWholeAmount() {
        const QString envelope = compactXml(PosPartialCloseContract::buildSoapEnvelope(
            session(QStringLiteral("K"), QStringLiteral("01"), QStringLiteral("ana")),
            QStringLiteral("C1"), document()));

        QVERIFY(envelope.contains(QStringLiteral(
            "<Contribuinte></Contribuinte><Nome></Nome><Telefone></Telefone><Email></Email>"
            "<Linhas><Linha><Numero_Linha>1</Numero_Linha>"
            "<Numero_Linha_Documento>11</Numero_Linha_Documento><Reference>CAFE</Reference>"
            "<Quantity>0.500</Quantity></Linha></Linhas><Pagamentos><Pagamento>"
            "<Payment_Type>NU</Payment_Type><Amount>12.50</Amount></Pagamento></Pagamentos>")));
        // The following Contribuinte tag identifies this as the amount of the document, which
        // keeps its comma, and not that of the payment part, which has a point.
        QVERIFY(envelope.contains(QStringLiteral("<Amount>12,50</Amount><Contribuinte>")));
        // Serial belongs to the credit note fields, so an "FS" document must go out without it.
        QVERIFY(!envelope.contains(QStringLiteral("<Serial>")));
    }

    void unsendableLinesAreRefused_data() {
        QTest::addColumn<QList<PosPartialCloseLine>>("lines");
        QTest::addColumn<QString>("error");

        // One message serves every fault in a line, and it names Numero_Linha_Documento even when
        // the line number or the quantity is to blame.
        const QString perLine = QStringLiteral(
            "Invalid argument(s) (Numero_Linha_Documento): Cada linha parcial exige Numero_Linha, "
            "Numero_Linha_Documento e quantidade positiva.");
        const PosPartialCloseLine good = line("1", "11", "CAFE", 1);
        QTest::newRow("no lines")
            << QList<PosPartialCloseLine>{}
            << QStringLiteral(
                   "Invalid argument(s) (lines): POS.PartialClose exige pelo menos uma linha.");
        // A valid line comes first, which shows that the check goes past the first line of the
        // list.
        QTest::newRow("blank line number") << QList{good, line(" ", "12", "X", 1)} << perLine;
        QTest::newRow("blank document line") << QList{line("2", "  ", "X", 1)} << perLine;
        QTest::newRow("zero quantity") << QList{line("2", "12", "X", 0)} << perLine;
        QTest::newRow("negative quantity") << QList{line("2", "12", "X", -1)} << perLine;
        // NaN compares false with everything, so a check written as "quantity <= 0" would let it
        // pass.
        QTest::newRow("not a number")
            << QList{line("2", "12", "X", std::numeric_limits<double>::quiet_NaN())} << perLine;
        // Infinity is greater than 0 and would pass a plain sign check, so it needs a test for
        // finite values.
        QTest::newRow("infinite") << QList{line("2", "12", "X",
                                                std::numeric_limits<double>::infinity())}
                                  << perLine;
        // Three decimals would send it as 0.000.
        QTest::newRow("rounds to nothing") << QList{line("2", "12", "X", 0.0004)} << perLine;
    }
    void unsendableLinesAreRefused() {
        QFETCH(QList<PosPartialCloseLine>, lines);
        QFETCH(QString, error);
        PosPartialCloseContract::Document close = document();
        close.lines = lines;
        try {
            PosPartialCloseContract::buildSoapEnvelope(
                session(QStringLiteral("K"), QStringLiteral("01"), QStringLiteral("ana")),
                QStringLiteral("C1"), close);
            // Getting here means the envelope was built from lines that should have stopped it.
            QFAIL("built an envelope");
        } catch (const ArgumentError& refused) {
            QCOMPARE(refused.userText(), error);
        }
    }

    // A row fills either issued or error and leaves the other null; the test uses the null error
    // to tell that acceptance is expected.
    void acknowledgement_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("issued");
        QTest::addColumn<QString>("error");

        QTest::newRow("accepted, status in lower case")
            << ack("<Status>ok</Status><ComId>C1</ComId><Talao_Emitido> 2002 </Talao_Emitido>"
                   "<Talao_Restante>1001</Talao_Restante>")
            << "2002" << QString();
        // The identifier and both tickets are found under alternative names, here without the
        // underscore in the ticket names.
        QTest::newRow("CommandId in place of ComId")
            << ack("<Status>OK</Status><CommandId>C1</CommandId><NovoTalao>2002</NovoTalao>"
                   "<TalaoRestante>1001</TalaoRestante>")
            << "2002" << QString();
        // Names are matched without regard to case or to hyphen against underscore. Where several
        // fit, the first in the reply wins, so 3003 is taken although Talao_Emitido follows with
        // 2002.
        QTest::newRow("the reply's order decides between names")
            << ack("<Status>OK</Status><ComId>C1</ComId><novo-talao>3003</novo-talao>"
                   "<Talao_Emitido>2002</Talao_Emitido><Talao_Restante>1001</Talao_Restante>")
            << "3003" << QString();
        // Being first is not enough: a value of nothing but blanks is skipped and the search goes
        // on.
        QTest::newRow("a blank value gives way to the next name")
            << ack("<Status>OK</Status><ComId>C1</ComId><Talao_Emitido> </Talao_Emitido>"
                   "<Novo_Talao>2002</Novo_Talao><Talao_Restante>1001</Talao_Restante>")
            << "2002" << QString();
        // Here the fields arrive as text inside MobResult and have to be unescaped and parsed
        // again before they can be found.
        QTest::newRow("escaped inside the result")
            << ack("&lt;Table&gt;&lt;Status&gt;OK&lt;/Status&gt;&lt;ComId&gt;C1&lt;/ComId&gt;"
                   "&lt;Talao_Emitido&gt;2002&lt;/Talao_Emitido&gt;"
                   "&lt;Talao_Restante&gt;1001&lt;/Talao_Restante&gt;&lt;/Table&gt;")
            << "2002" << QString();
        // The tickets are missing as well, but the status is reported, so it is judged before
        // them. The message shows it in capitals although the reply has "erro".
        QTest::newRow("refused") << ack("<Status>erro</Status><ComId>C1</ComId>") << QString()
                                 << "FormatException: POS.PartialClose retornou ERRO.";
        QTest::newRow("no status") << ack("<ComId>C1</ComId>") << QString()
                                   << "FormatException: POS.PartialClose sem Status=OK.";
        // The reply is otherwise complete. Accepting it would credit this request with the tickets
        // of another one.
        QTest::newRow("another request's identifier")
            << ack("<Status>OK</Status><ComId>C2</ComId><Talao_Emitido>2002</Talao_Emitido>"
                   "<Talao_Restante>1001</Talao_Restante>")
            << QString()
            << "FormatException: ComId da resposta POS.PartialClose não corresponde ao pedido.";
        // The status ignores case but the identifier must match exactly. The tickets are absent
        // too, so the error shows that the identifier is checked before them.
        QTest::newRow("identifier differs in case")
            << ack("<Status>OK</Status><ComId>c1</ComId>") << QString()
            << "FormatException: ComId da resposta POS.PartialClose não corresponde ao pedido.";
        QTest::newRow("no issued ticket")
            << ack("<Status>OK</Status><ComId>C1</ComId><Talao_Restante>1001</Talao_Restante>")
            << QString() << "FormatException: Resposta POS.PartialClose sem Talao_Emitido.";
        // Both tickets are mandatory: an issued ticket alone does not make the acknowledgement
        // valid.
        QTest::newRow("no remaining ticket")
            << ack("<Status>OK</Status><ComId>C1</ComId><Talao_Emitido>2002</Talao_Emitido>")
            << QString() << "FormatException: Resposta POS.PartialClose sem Talao_Restante.";
        QTest::newRow("blank") << QStringLiteral(" \n ") << QString()
                               << "FormatException: POS.PartialClose sem resposta.";
        QTest::newRow("not XML") << QStringLiteral("<Status>OK") << QString()
                                 << "FormatException: Resposta POS.PartialClose inválida.";
        // A fault gets no message of its own here: it has no Status element and is refused for
        // that reason, with its faultstring left out.
        QTest::newRow("a fault") << ack("<soap:Fault><faultstring>Talão fechado</faultstring>"
                                        "</soap:Fault>")
                                 << QString() << "FormatException: POS.PartialClose sem Status=OK.";
    }
    void acknowledgement() {
        QFETCH(QString, reply);
        QFETCH(QString, issued);
        QFETCH(QString, error);
        // Blanks around the reply must not disturb the parsing, and they also make the check of
        // rawResponse below meaningful, since trimmed text would differ.
        const QString received = QStringLiteral("\n ") + reply + QStringLiteral(" \n");
        try {
            const PosPartialCloseAck accepted =
                PosPartialCloseContract::parseAck(received, QStringLiteral("C1"));
            // Arriving here with an error expected fails the row and prints the message that
            // should have come.
            QCOMPARE(QString(), error);
            QCOMPARE(accepted.issuedTicket, issued);
            QCOMPARE(accepted.rawResponse, received);
        } catch (const FormatException& refused) {
            // The reverse case: if a reply that should be accepted is refused, error is null and
            // the comparison fails, showing the actual refusal.
            QCOMPARE(refused.userText(), error);
        }
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstPosPartialCloseContract)
#include "tst_pos_partial_close_contract.moc"
