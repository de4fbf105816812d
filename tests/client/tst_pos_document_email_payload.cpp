// The mail data a server reply carries: where the row is found, which child
// gives each field, what the SMTP connection becomes, the server's and the
// reader's own failures, and the names the message takes from it.
#include "client/pos_document_email_payload.h"
#include "foundation/pos_exception.h"
#include "foundation/xml_text.h"

#include <QTest>

namespace {

// A complete row that the tests alter one field at a time. DocumentXml is escaped once more than
// the rest, so it reads as <Documento/> only after the row itself has been parsed. The secure flag
// is on with TLS, which means STARTTLS and not implicit TLS.
const QString kRow = QStringLiteral(
    "<SmtpHost>smtp.example.com</SmtpHost><SmtpPort>25</SmtpPort><SmtpUser>pos</SmtpUser>"
    "<SmtpPassword>segredo</SmtpPassword><FromEmail>loja@example.com</FromEmail>"
    "<SmtpSecure>1</SmtpSecure><SmtpSecurity>TLS</SmtpSecurity>"
    "<DocumentXml>&lt;Documento/&gt;</DocumentXml><DocumentLabel>FS A/12</DocumentLabel>"
    "<CompanyName> Loja de Teste </CompanyName>");

QString table(const QString& fields) {
    return QStringLiteral("<NewDataSet><Table>") + fields + QStringLiteral("</Table></NewDataSet>");
}

// The operation's result holding the given content as it stands.
QString soap(const QString& result) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
               "<MobResponse xmlns=\"urn:pos\"><MobResult>") +
           result + QStringLiteral("</MobResult></MobResponse></soap:Body></soap:Envelope>");
}

// A data set carried as escaped text one level further down.
QString carried(const QString& document) {
    return QStringLiteral("<NewDataSet><Table><Payload>") + xmlPrettyEscape(document) +
           QStringLiteral("</Payload></Table></NewDataSet>");
}

// Works only on elements without children, as the pattern stops at the first "<"; the escaped
// DocumentXml qualifies. A name that is not in the text changes nothing, silently, so a misspelt
// field would leave the row valid.
QString withRow(QString fields, const QString& name, const QString& value) {
    const QRegularExpression element(QStringLiteral("<%1>[^<]*</%1>").arg(name));
    return fields.replace(element, QStringLiteral("<%1>%2</%1>").arg(name, value));
}

// Returns an empty string when the reply is accepted, which is how one of the refusal rows states
// that no error is expected.
QString readError(const QString& reply) {
    try {
        PosDocumentEmailPayload::fromSoapResponse(reply);
    } catch (const PosException& error) {
        return error.userText();
    }
    return {};
}

}  // namespace

class TstPosDocumentEmailPayload : public QObject {
    Q_OBJECT

  private slots:
    void readsTheFirstRow_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("implicitTls");

        QTest::newRow("plain row") << soap(table(kRow)) << "smtp.example.com" << 25 << false;
        QTest::newRow("escaped once")
            << soap(xmlPrettyEscape(table(kRow))) << "smtp.example.com" << 25 << false;
        // The data set is the first level of text and its Payload the second. This is as deep as
        // the reader goes; the refusal test adds a third level and gets no row.
        QTest::newRow("two nested levels")
            << soap(xmlPrettyEscape(carried(table(kRow)))) << "smtp.example.com" << 25 << false;
        QTest::newRow("Host before SmtpHost")
            << soap(table(QStringLiteral("<Host>first.example.com</Host>") + kRow))
            << "first.example.com" << 25 << false;
        // The calls are nested, each changing the result of the inner one. The flag is accepted as
        // " Sim " with blanks, and ssl in lower case. The two rows below each lack one half, the
        // ssl mode or the flag, and fall back to STARTTLS.
        QTest::newRow("465, Sim and ssl: implicit TLS")
            << soap(table(withRow(withRow(withRow(kRow, "SmtpPort", "465"), "SmtpSecure", " Sim "),
                                  "SmtpSecurity", "ssl")))
            << "smtp.example.com" << 465 << true;
        QTest::newRow("true and TLS: STARTTLS") << soap(table(withRow(kRow, "SmtpSecure", "true")))
                                                << "smtp.example.com" << 25 << false;
        QTest::newRow("ssl without the secure flag: STARTTLS")
            << soap(table(withRow(withRow(kRow, "SmtpSecure", "0"), "SmtpSecurity", "SSL")))
            << "smtp.example.com" << 25 << false;
        // A port that cannot be used gives 587 and no error. The whole text must be a number, so
        // "25a" is not read as 25, and 0 and 70000 fall outside the range of ports.
        QTest::newRow("blank port")
            << soap(table(withRow(kRow, "SmtpPort", " "))) << "smtp.example.com" << 587 << false;
        QTest::newRow("port not a number")
            << soap(table(withRow(kRow, "SmtpPort", "25a"))) << "smtp.example.com" << 587 << false;
        QTest::newRow("port out of range") << soap(table(withRow(kRow, "SmtpPort", "70000")))
                                           << "smtp.example.com" << 587 << false;
        QTest::newRow("port zero")
            << soap(table(withRow(kRow, "SmtpPort", "0"))) << "smtp.example.com" << 587 << false;
        // An Error element counts only when it has text; a blank one does not stop the row from
        // being read.
        QTest::newRow("empty Error with a valid row")
            << soap(QStringLiteral("<Error> </Error>") + table(kRow)) << "smtp.example.com" << 25
            << false;
        // The same fields under other element names: Site gives the host ahead of SmtpHost, Accao
        // the port, E_Mail the sender and SAF the document. The flag and the mode are absent,
        // which leaves implicit TLS off.
        QTest::newRow("other names")
            << soap(table(QStringLiteral(
                   "<Site>site.example.com</Site><SmtpHost>smtp.example.com</SmtpHost>"
                   "<Accao>2525</Accao><User>u</User><Password>p</Password>"
                   "<E_Mail>a@b.pt</E_Mail><SAF>x</SAF>")))
            << "site.example.com" << 2525 << false;
    }

    void readsTheFirstRow() {
        QFETCH(QString, reply);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(bool, implicitTls);
        const PosDocumentEmailPayload payload = PosDocumentEmailPayload::fromSoapResponse(reply);
        QCOMPARE(payload.smtpHost, host);
        QCOMPARE(payload.smtpPort, port);
        QCOMPARE(payload.usesImplicitTls(), implicitTls);
        // The rows use different users and documents, so only their presence is checked here;
        // readsEveryField compares the values.
        QVERIFY(!payload.smtpUser.isEmpty());
        QVERIFY(!payload.documentXml.isEmpty());
    }

    void readsEveryField() {
        // DocumentType appears twice, and the first value, FS, is the one kept. The number and the
        // company name are padded in the reply and must come back trimmed.
        const PosDocumentEmailPayload payload = PosDocumentEmailPayload::fromSoapResponse(
            soap(table(kRow + QStringLiteral("<DocumentType>FS</DocumentType><Serie>A</Serie>"
                                             "<Numero_Documento> 12 </Numero_Documento>"
                                             "<DocumentType>NC</DocumentType>"))));
        QCOMPARE(payload.smtpUser, u"pos");
        QCOMPARE(payload.smtpPassword, u"segredo");
        QCOMPARE(payload.fromEmail, u"loja@example.com");
        QVERIFY(payload.smtpSecure);
        QCOMPARE(payload.smtpSecurity, u"TLS");
        QCOMPARE(payload.documentXml, u"<Documento/>");
        QCOMPARE(payload.documentType, u"FS");
        QCOMPARE(payload.documentSeries, u"A");
        QCOMPARE(payload.documentNumber, u"12");
        QCOMPARE(payload.documentLabel, u"FS A/12");
        QCOMPARE(payload.companyName, u"Loja de Teste");
    }

    void refusesWhatCannotBeSent_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("error");

        QTest::newRow("a third level is not followed")
            << soap(xmlPrettyEscape(carried(carried(table(kRow)))))
            << "Exception: O servidor não devolveu os dados de envio.";
        // The server's message is reported even though a usable row follows it, and without its
        // outer blanks.
        QTest::newRow("the server's Erro")
            << soap(QStringLiteral(
                        "<NewDataSet><Erro> Documento inexistente. </Erro></NewDataSet>") +
                    table(kRow))
            << "Exception: Documento inexistente.";
        // Expects no error: the first Error is empty, and the later one with text is not looked
        // at.
        QTest::newRow("only the first Error counts")
            << soap(QStringLiteral("<Error/>") + table(kRow) + QStringLiteral("<Error>x</Error>"))
            << "";
        QTest::newRow("no row") << soap(table(QStringLiteral("<Host>h</Host>")))
                                << "Exception: O servidor não devolveu os dados de envio.";
        // The decoded text opens two elements and closes neither. Such a payload is passed over
        // and the reply counts as having no row, whereas a malformed reply as a whole raises the
        // reader's error.
        QTest::newRow("unreadable carried data set skipped")
            << soap(QStringLiteral("<Payload>&lt;NewDataSet&gt;&lt;Table&gt;</Payload>"))
            << "Exception: O servidor não devolveu os dados de envio.";
        // A value of blanks counts as missing, just like the empty ones in the rows below.
        QTest::newRow("no host") << soap(table(withRow(kRow, "SmtpHost", " ")))
                                 << "Exception: Falta o servidor SMTP.";
        QTest::newRow("no user") << soap(table(withRow(kRow, "SmtpUser", "")))
                                 << "Exception: Falta o utilizador SMTP.";
        QTest::newRow("no password")
            << soap(table(withRow(kRow, "SmtpPassword", ""))) << "Exception: Falta a senha SMTP.";
        QTest::newRow("no sender") << soap(table(withRow(kRow, "FromEmail", "")))
                                   << "Exception: Falta o email do remetente.";
        QTest::newRow("no document XML") << soap(table(withRow(kRow, "DocumentXml", "")))
                                         << "Exception: Falta o XML do documento.";
        // Host, user, password, sender and document are all missing, and the host is the one
        // reported, so the host check has to stay first.
        QTest::newRow("checked in order") << soap(table(QStringLiteral("<SmtpHost/><FromEmail/>")))
                                          << "Exception: Falta o servidor SMTP.";
    }

    void refusesWhatCannotBeSent() {
        QFETCH(QString, reply);
        QFETCH(QString, error);
        QCOMPARE(readError(reply), error);
    }

    void malformedReplyRaisesTheReadersError() {
        // The reply holds an Erro, but its text is not reported, because the reply has to parse as
        // a whole before anything is looked up in it. Only the start of the error is compared, as
        // the rest is the reader's wording.
        const QString error = readError(QStringLiteral("<Erro>x</Erro><open>"));
        QVERIFY2(error.startsWith(u"FormatException: "), qPrintable(error));
        QVERIFY(readError(QStringLiteral("not xml")).startsWith(u"FormatException: "));
    }

    void namesTheMessage_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("xmlFileName");

        // A label takes the place of type, series and number. The file name is made from the label
        // alone, without the company, and the blank and the slash become underscores.
        QTest::newRow("label") << "FS A/12"
                               << "FS"
                               << "A"
                               << "12"
                               << "Loja"
                               << "FS A/12 - Loja"
                               << "FS_A_12.xml";
        // Without a label the subject is joined from the parts that have text, so the blank series
        // leaves no double space. The file name then follows the whole subject, company included,
        // and keeps the hyphen.
        QTest::newRow("type and number") << ""
                                         << "FR"
                                         << " "
                                         << "7"
                                         << "Loja"
                                         << "FR 7 - Loja"
                                         << "FR_7_-_Loja.xml";
        QTest::newRow("no company") << ""
                                    << "FR"
                                    << ""
                                    << "7"
                                    << ""
                                    << "FR 7"
                                    << "FR_7.xml";
        // The run of "é", blank, "Ç" and "ã" becomes one underscore, so "Café Ção" gives Caf_o.
        // The subject keeps its accents.
        QTest::newRow("company alone") << ""
                                       << ""
                                       << ""
                                       << ""
                                       << "Café Ção"
                                       << "Café Ção"
                                       << "Caf_o.xml";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "documento.xml";
        // In the file name the two blanks become one underscore and those at either end are
        // dropped, giving FT_B_3; the subject is left as the label has it.
        QTest::newRow("edges trimmed once") << "__FT  B/3__"
                                            << ""
                                            << ""
                                            << ""
                                            << ""
                                            << "__FT  B/3__"
                                            << "FT_B_3.xml";
        // Nothing is left once the replaced characters are trimmed away, so the fixed name is
        // used, as it is when all the parts are empty.
        QTest::newRow("nothing safe") << "çã"
                                      << ""
                                      << ""
                                      << ""
                                      << ""
                                      << "çã"
                                      << "documento.xml";
    }

    void namesTheMessage() {
        QFETCH(QString, label);
        QFETCH(QString, type);
        QFETCH(QString, series);
        QFETCH(QString, number);
        QFETCH(QString, company);
        // Filled by hand and not read from a reply, so the naming is tested without the checks on
        // the SMTP fields, which stay unset here.
        PosDocumentEmailPayload payload;
        payload.documentLabel = label;
        payload.documentType = type;
        payload.documentSeries = series;
        payload.documentNumber = number;
        payload.companyName = company;
        QTEST(payload.subject(), "subject");
        QTEST(payload.xmlFileName(), "xmlFileName");
    }
};

QTEST_GUILESS_MAIN(TstPosDocumentEmailPayload)
#include "tst_pos_document_email_payload.moc"
