// Mailing a document end to end: the test back office hands out the mail
// account, the SMTP stand-in receives the message, and what arrived is read
// back as a mail reader would. Refusals leave nothing sent.
#include "documents/pos_email_delivery_service.h"
#include "foundation/xml_text.h"
#include "settings/build_settings.h"
#include "support/back_office_actions.h"
#include "support/smtp_stand_in.h"
#include "support/task_outcome.h"
#include "support/test_back_office_server.h"
#include "support/test_certificates.h"

#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <unistd.h>

namespace {

using Mode = SmtpStandIn::Mode;

// Ties the ticket that init() puts into the back office to the internal id that invoice() gives a
// document by default.
const QString kTicket = QStringLiteral("2001");
const QString kRecipient = QStringLiteral("cliente@example.com");
// Every byte of the literal, the zero among them, and no more.
const QByteArray kPdf = QByteArrayLiteral("%PDF-1.4\n\x00\x01\xff binary \r\n.\r\n tail");

// A text part as a reader shows it, with plain line ends.
QString bodyText(const QByteArray& bytes) {
    // Mail carries CR LF line ends while the expected texts are written with plain ones, so they
    // are evened out before comparing.
    return QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Everything the process writes to its standard output and error while it
// lives, and every Qt message.
class OutputCapture {
  public:
    // Redirects the descriptors themselves, so output that bypasses Qt and the C streams is caught
    // too.
    OutputCapture() {
        m_file.open();
        // What is still buffered belongs to the time before the capture and must reach the real
        // output first.
        std::fflush(stdout);
        std::fflush(stderr);
        // The copies keep the real output open, as dup2() closes the descriptor it replaces.
        m_savedOut = dup(STDOUT_FILENO);
        m_savedErr = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDOUT_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
        // The text is static because a Qt message handler is a plain function pointer and can
        // carry no object. Hence one capture at a time, each starting empty.
        s_messages.clear();
        // While this handler is installed Qt messages go only into s_messages and not to the
        // standard error, so finish() has to join the two sources.
        m_previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                s_messages += text + u'\n';
            });
    }

    // Has to be called once for each capture, as it is the only place where the real output comes
    // back and the saved descriptors are closed.
    QString finish() {
        qInstallMessageHandler(m_previous);
        // Flushed while both descriptors still lead to the file; after the swap the buffered rest
        // would land on the real output and be absent from the result.
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(m_savedOut, STDOUT_FILENO);
        dup2(m_savedErr, STDERR_FILENO);
        close(m_savedOut);
        close(m_savedErr);
        // The redirected descriptors share the file's position, which stands at the end after the
        // writing, so reading has to start over.
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll()) + s_messages;
    }

  private:
    static inline QString s_messages;
    QTemporaryFile m_file;
    int m_savedOut = -1;
    int m_savedErr = -1;
    QtMessageHandler m_previous = nullptr;
};

}  // namespace

// Lets an optional text be a column of a data table, as internalIdCheckedFirst needs to tell no id
// from a blank one.
Q_DECLARE_METATYPE(std::optional<QString>)

class TstPosEmailDelivery : public QObject {
    Q_OBJECT

  public:
    TstPosEmailDelivery() { trustTestCa(); }

  private:
    std::unique_ptr<TestBackOfficeServer> m_server;
    // Set by startSmtp() in the tests that reach the mail server and null in the others.
    std::unique_ptr<SmtpStandIn> m_smtp;

    // Refers into m_server, so changes take effect on the running server and the reference must
    // not outlive cleanup().
    BackOfficeWorld& world() { return m_server->world(); }

    GlobalData session() const {
        GlobalData::Fields fields;
        fields.sessao = QStringLiteral("KEY-1");
        fields.empresa = QStringLiteral("01");
        fields.utilizador = QStringLiteral("ana");
        fields.codigoLingua = QStringLiteral("PT");
        fields.apiOverride = m_server->endpoint().toString();
        return GlobalData(fields);
    }

    void startSmtp(const SmtpStandIn::Options& options) {
        m_smtp = std::make_unique<SmtpStandIn>();
        // A failed check in a helper leaves only the helper; the test goes on and fails at its own
        // checks.
        QVERIFY(m_smtp->start(options));
        world().mail.port = QString::number(m_smtp->port());
        // Only implicit TLS needs other account settings; the other modes run with those of the
        // sample shop.
        if (options.mode == Mode::ImplicitTls) {
            world().mail.secure = QStringLiteral("Sim");
            world().mail.security = QStringLiteral("ssl");
        }
    }

    // Carries no series or number. The "FS A/12" found in the mails must therefore come from the
    // back office's data for this id.
    static PosInvoice invoice(std::optional<QString> internalId = kTicket) {
        PosInvoice document;
        document.internalId = std::move(internalId);
        document.documentType = QStringLiteral("FS");
        return document;
    }

    // Gives the error text of one sending, empty on success. It returns only when the sending is
    // over, so the recorded requests and messages can be checked right after it.
    TaskOutcome<bool> send(const PosInvoice& document, const QString& recipient = kRecipient,
                           const QString& pdfName = QStringLiteral("FS A-12.pdf")) {
        // The coroutine uses what the lambda captured by reference. That holds because the lambda
        // lives until the end of this statement, and awaitOutcome() returns only after the task
        // has ended.
        return awaitOutcome([&]() -> QCoro::Task<bool> {
            PosEmailDeliveryService service;
            // The service is local to the coroutine, so it outlives the task awaited below. The
            // language "GB" differs from the session's "PT", which shows which of the two the
            // request carries.
            auto sending = service.sendInvoice(session(), document, QStringLiteral("GB"), kPdf,
                                               pdfName, recipient);
            co_await sending;
            co_return true;
        }());
    }

    // Counts the requests for mail data alone, so a refusal before asking (0) can be told from one
    // after the reply (1).
    int payloadRequests() const {
        int count = 0;
        for (const RecordedRequest& request : m_server->requests()) {
            count += request.route() == u"Mob:ReadDocumentEmailPayload" ? 1 : 0;
        }
        return count;
    }

    // All four values are put in by one call of arg(), so a percent sign in a company name would
    // not be taken for a place marker.
    static QString expectedPlain(const QString& label, const QString& company) {
        return QStringLiteral(
                   "Segue em anexo o documento %1 emitido por %2.\n\n"
                   "Este envio é efetuado por conta da empresa emissora.\n\n"
                   "Software de faturação: %3\nContacto: %4")
            .arg(label, company, BuildSettings::instance().makerWebsite,
                 BuildSettings::instance().contactEmail);
    }

  private slots:
    void init() {
        m_server = std::make_unique<TestBackOfficeServer>();
        QVERIFY(m_server->start());
        BackOfficeActions::openSampleShop(*m_server);
        // Type, series and number of this closed ticket make up the label FS A/12 that the tests
        // expect.
        world().tickets.append({.number = kTicket,
                                .table = QStringLiteral("1"),
                                .closed = true,
                                .date = QStringLiteral("2026-12-16 10:00:00"),
                                .docType = QStringLiteral("FS"),
                                .series = QStringLiteral("A"),
                                .documentNumber = QStringLiteral("12")});
    }

    // Also runs after a failed check. Resetting m_smtp does nothing in tests that never started
    // it.
    void cleanup() {
        m_smtp.reset();
        m_server.reset();
    }

    // The ampersand has to be replaced first, or those of the new entities would be escaped again.
    // An entity already in the text is ordinary text: "&lt;" becomes "&amp;lt;".
    void escapesHtmlInOrder() {
        QCOMPARE(PosEmailDeliveryService::_escapeHtml(QStringLiteral("a&b<c>\"d\"'e'&lt;")),
                 u"a&amp;b&lt;c&gt;&quot;d&quot;&#39;e&#39;&amp;lt;");
    }

    void sendsTheDocumentAsWritten_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("STARTTLS") << int(Mode::StartTls);
        QTest::newRow("implicit TLS") << int(Mode::ImplicitTls);
    }

    void sendsTheDocumentAsWritten() {
        QFETCH(int, mode);
        startSmtp({.mode = Mode(mode)});
        // The name is chosen to be hard on the message: letters outside ASCII, a character beyond
        // 16 bits, an ampersand, commas that could split an address, and a length that does not
        // fit on one header line.
        const QString company =
            QStringLiteral("Pastelaria Conceição & Filhos — Açúcar, Café e Pão de Ló, Lda. 😀");
        world().companyName = company;

        const TaskOutcome<bool> outcome = send(invoice());
        QCOMPARE(outcome.error, QString());
        QCOMPARE(payloadRequests(), 1);
        // The mail data request is the last one the back office saw, and it has the language
        // handed to sendInvoice().
        QCOMPARE(m_server->requests().last().element(u"Codigo_Lingua"), u"GB");

        const QList<SmtpStandIn::Message> messages = m_smtp->messages();
        QCOMPARE(messages.size(), 1);
        const SmtpStandIn::Message& message = messages[0];
        QVERIFY(message.overTls);
        QCOMPARE(message.mailFrom, u"loja@example.com");
        // These are the envelope's recipients, which decide delivery; the To header is checked on
        // its own below.
        QCOMPARE(message.recipients, QStringList{kRecipient});
        QCOMPARE(message.header("Subject"), QStringLiteral("FS A/12 - ") + company);
        QCOMPARE(message.fromName, company);
        QCOMPARE(message.fromAddress, u"loja@example.com");
        QCOMPARE(message.header("To"), kRecipient);
        QVERIFY(!message.header("Date").isEmpty());
        // The part after the @ is the domain of the sender's address and not the name of the
        // machine.
        QVERIFY(message.header("Message-ID").endsWith(u"@example.com>"));
        QCOMPARE(message.headerCount("Bcc"), 0);
        // The mail standard advises at most 78 characters on a line, so the long encoded name has
        // to be folded.
        for (const QString& line : message.rawHeaderLines) {
            QVERIFY2(line.size() <= 78, qPrintable(line));
        }

        // The nesting is mixed around alternative: the two texts are versions of one message,
        // while the files stand beside them. Plain text comes before HTML because a reader takes
        // the last version it can show.
        QCOMPARE(message.parts.value(0).contentType, u"multipart/mixed");
        QCOMPARE(message.parts.value(1).contentType, u"multipart/alternative");
        const QList<SmtpStandIn::Part> leaves = message.leaves();
        QCOMPARE(leaves.size(), 4);
        QCOMPARE(leaves[0].contentType, u"text/plain");
        QCOMPARE(leaves[0].charset, u"utf-8");
        QCOMPARE(leaves[0].transferEncoding, u"quoted-printable");
        QCOMPARE(bodyText(leaves[0].bytes), expectedPlain(QStringLiteral("FS A/12"), company));
        QCOMPARE(leaves[1].contentType, u"text/html");
        const QString html = QString::fromUtf8(leaves[1].bytes);
        QVERIFY2(html.startsWith(u"<p>Segue em anexo o documento FS A/12 emitido por "
                                 u"Pastelaria Conceição &amp; Filhos — Açúcar, Café e Pão de Ló, "
                                 u"Lda. 😀.</p>"),
                 qPrintable(html));
        QVERIFY(html.contains(u"<p>Este envio é efetuado por conta da empresa emissora.</p>"));
        QVERIFY(html.contains(QStringLiteral("<br>Contacto: ") +
                              BuildSettings::instance().contactEmail));
        // A bare ampersand followed by a blank would be the company name left unescaped; in "&amp;
        // " the blank follows a semicolon.
        QVERIFY(!html.contains(u"& "));

        QCOMPARE(leaves[2].contentType, u"application/pdf");
        QCOMPARE(leaves[2].disposition, u"attachment");
        QCOMPARE(leaves[2].fileName, u"FS A-12.pdf");
        QCOMPARE(leaves[2].transferEncoding, u"base64");
        // The bytes hold a zero, an invalid UTF-8 byte and a line with a single dot, which would
        // end an SMTP message if sent as it is. Equality shows that all of them came through.
        QCOMPARE(leaves[2].bytes, kPdf);
        QCOMPARE(leaves[3].contentType, u"application/xml");
        QCOMPARE(leaves[3].disposition, u"attachment");
        // Taken from the label, with the blank and the slash replaced by underscores, as a slash
        // cannot stand in a file name.
        QCOMPARE(leaves[3].fileName, u"FS_A_12.xml");
        QVERIFY(leaves[3].bytes.startsWith("<Documento><Tipo>FS</Tipo><Serie>A</Serie>"));
    }

    void sendingLeavesTheEventLoopRunning() {
        startSmtp({.acceptDelayMs = 600});
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start(10);
        QCOMPARE(send(invoice()).error, QString());
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
        QCOMPARE(m_smtp->messages().size(), 1);
    }

    void payloadNestedAndEscaped() {
        startSmtp({});
        const BackOfficeWorld::MailAccount& mail = world().mail;
        const QString row = QStringLiteral(
                                "<NewDataSet><Table><SmtpHost>%1</SmtpHost><SmtpPort>%2</SmtpPort>"
                                "<SmtpUser>%3</SmtpUser><SmtpPassword>%4</SmtpPassword>"
                                "<FromEmail>loja@example.com</FromEmail><SmtpSecure>1</SmtpSecure>"
                                "<Xml>%5</Xml><Documento>FR B/7</Documento>"
                                "<Empresa_Nome>Loja &amp; Cª</Empresa_Nome></Table></NewDataSet>")
                                .arg(mail.host, mail.port, mail.user, mail.password,
                                     xmlPrettyEscape(QStringLiteral("<Doc>ç</Doc>")));
        // The whole row is escaped again as the text of one field. The reader has to unpack the
        // outer table, find the inner one in Dados and only then reach the document.
        const QString carrier = QStringLiteral("<NewDataSet><Table><Dados>") +
                                xmlPrettyEscape(row) +
                                QStringLiteral("</Dados></Table></NewDataSet>");
        // Queued for this one action, so it answers in place of the ticket's data; the label FR
        // B/7 below shows that it was the reply used.
        m_server->enqueue(ScriptedReply::result(QStringLiteral("Mob"), carrier),
                          QStringLiteral("Mob:ReadDocumentEmailPayload"));
        QCOMPARE(send(invoice()).error, QString());
        const SmtpStandIn::Message message = m_smtp->messages().value(0);
        QCOMPARE(message.header("Subject"), u"FR B/7 - Loja & Cª");
        QCOMPARE(message.leaves().value(3).fileName, u"FR_B_7.xml");
        // The letter arrives as its two UTF-8 bytes and the angle brackets are real again, so both
        // layers of escaping were undone.
        QCOMPARE(message.leaves().value(3).bytes, QByteArray("<Doc>\xc3\xa7</Doc>"));
    }

    // Without a company name the subject is the label alone, with no dash after it, the sender is
    // a bare address, and the text speaks of "a empresa emissora" instead. The attachment name
    // with accents and a blank is checked on the way.
    void blankCompanyIsTheIssuer() {
        startSmtp({});
        world().companyName.clear();
        QCOMPARE(send(invoice(), kRecipient, QStringLiteral("fatura ção.pdf")).error, QString());
        const SmtpStandIn::Message message = m_smtp->messages().value(0);
        QCOMPARE(message.header("Subject"), u"FS A/12");
        QCOMPARE(message.fromName, QString());
        QCOMPARE(message.header("From"), u"loja@example.com");
        const QList<SmtpStandIn::Part> leaves = message.leaves();
        QCOMPARE(bodyText(leaves.value(0).bytes),
                 expectedPlain(QStringLiteral("FS A/12"), QStringLiteral("a empresa emissora")));
        QVERIFY(QString::fromUtf8(leaves.value(1).bytes)
                    .startsWith(u"<p>Segue em anexo o documento FS A/12 emitido por a empresa "
                                u"emissora.</p>"));
        QCOMPARE(leaves.value(2).fileName, u"fatura ção.pdf");
    }

    void lineBreaksAddNoHeaderNorRecipient() {
        startSmtp({});
        // Company name and series both go into the subject, and the name into the sender as well.
        // A line break kept there would end the header and start a new one.
        world().companyName = QStringLiteral("Loja\r\nBcc: intruso@example.com");
        world().tickets.last().series = QStringLiteral("A\r\nBcc: outro@example.com\r\nX-Y:\tz");
        QCOMPARE(send(invoice()).error, QString());
        const SmtpStandIn::Message message = m_smtp->messages().value(0);
        QCOMPARE(message.recipients, QStringList{kRecipient});
        QCOMPARE(message.headerCount("Bcc"), 0);
        QCOMPARE(message.headerCount("X-Y"), 0);
        // The raw lines are looked at besides the parsed headers, so a folded line that begins
        // with such a name is found too.
        for (const QString& line : message.rawHeaderLines) {
            QVERIFY2(!line.startsWith(u"Bcc", Qt::CaseInsensitive) && !line.startsWith(u"X-Y"),
                     qPrintable(line));
        }
        // The words stay in the text. Each CR LF pair becomes a single blank, and so does the tab
        // after "X-Y:".
        QCOMPARE(message.header("Subject"),
                 u"FS A Bcc: outro@example.com X-Y: z/12 - Loja Bcc: intruso@example.com");
        QCOMPARE(message.fromName, u"Loja Bcc: intruso@example.com");
    }

    void refusesWithoutSendingAnything_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("untrusted");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("loggedIn");

        // The loggedIn column is false in these rows: the user and password must not be sent
        // before the connection is encrypted and the certificate accepted.
        QTest::newRow("server without STARTTLS")
            << int(Mode::Plain) << false
            << "Exception: O servidor SMTP não permite uma ligação segura (STARTTLS); nada foi "
               "enviado."
            << false;
        QTest::newRow("untrusted certificate, STARTTLS")
            << int(Mode::StartTls) << true
            << "Exception: O certificado do servidor SMTP não é de confiança." << false;
        QTest::newRow("untrusted certificate, implicit TLS")
            << int(Mode::ImplicitTls) << true
            << "Exception: O certificado do servidor SMTP não é de confiança." << false;
    }

    void refusesWithoutSendingAnything() {
        QFETCH(int, mode);
        QFETCH(bool, untrusted);
        QFETCH(bool, loggedIn);
        startSmtp({.mode = Mode(mode), .untrustedCertificate = untrusted});
        // QTEST compares with the "error" column of the current row.
        QTEST(send(invoice()).error, "error");
        QCOMPARE(m_smtp->authAttempts().isEmpty(), !loggedIn);
        // Not even the command that names the sender was given, so the refusal comes before any
        // part of the message.
        QVERIFY(m_smtp->mailCommands().isEmpty());
        QVERIFY(m_smtp->messages().isEmpty());
    }

    void serverRefusals_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("error");

        // Here the connection itself succeeds and the server says no, first to the login and then
        // to the recipient.
        QTest::newRow("wrong password")
            << "errada" << kRecipient
            << "Exception: O servidor SMTP recusou o utilizador ou a senha.";
        QTest::newRow("refused recipient")
            << "pos-mail"
            << "recusado@example.com"
            << "Exception: O servidor SMTP recusou o destinatário (550).";
    }

    void serverRefusals() {
        QFETCH(QString, password);
        QFETCH(QString, recipient);
        startSmtp({});
        world().mail.password = password;
        QTEST(send(invoice(), recipient).error, "error");
        QVERIFY(m_smtp->messages().isEmpty());
    }

    void refusedBeforeConnecting_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("error");
        // The recipient is known beforehand, so a bad one is refused with 0 requests. Sender and
        // host arrive with the mail data, hence 1 request in their rows.
        QTest::addColumn<int>("requests");

        const QString host = QStringLiteral("127.0.0.1");
        const QString from = QStringLiteral("loja@example.com");
        // SMTP commands end at a line break, so an address with one in it would carry a second
        // command behind it.
        QTest::newRow("recipient with CR LF")
            << host << from << "cliente@example.com\r\nRCPT TO:<intruso@example.com>"
            << "Exception: O email do destinatário não é válido." << 0;
        QTest::newRow("recipient blank") << host << from << " "
                                         << "Exception: O email do destinatário não é válido." << 0;
        QTest::newRow("sender with a line break")
            << host << "loja@example.com\nRCPT TO:<intruso@example.com>" << kRecipient
            << "Exception: O email do remetente não é válido." << 1;
        // The host has to be a bare name or address. This and the next rows add a scheme, a path,
        // a user and a port in turn; the port has a field of its own.
        QTest::newRow("host with a scheme") << "smtp://127.0.0.1" << from << kRecipient
                                            << "Exception: Servidor SMTP inválido." << 1;
        QTest::newRow("host with a path")
            << "127.0.0.1/x" << from << kRecipient << "Exception: Servidor SMTP inválido." << 1;
        QTest::newRow("host with a user")
            << "pos@127.0.0.1" << from << kRecipient << "Exception: Servidor SMTP inválido." << 1;
        QTest::newRow("host with a port")
            << "127.0.0.1:25" << from << kRecipient << "Exception: Servidor SMTP inválido." << 1;
    }

    void refusedBeforeConnecting() {
        QFETCH(QString, host);
        QFETCH(QString, from);
        QFETCH(QString, recipient);
        startSmtp({});
        world().mail.host = host;
        world().mail.fromEmail = from;
        QTEST(send(invoice(), recipient).error, "error");
        QTEST(payloadRequests(), "requests");
        QVERIFY(m_smtp->authAttempts().isEmpty());
        QVERIFY(m_smtp->messages().isEmpty());
    }

    void internalIdCheckedFirst_data() {
        QTest::addColumn<std::optional<QString>>("internalId");
        QTest::newRow("zero") << std::optional<QString>(QStringLiteral("0"));
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral(" "));
        QTest::newRow("not all digits") << std::optional<QString>(QStringLiteral("12a"));
        QTest::newRow("none") << std::optional<QString>();
    }

    // The recipient is wrong as well, yet the error names the missing id, so the id is checked
    // before the address. No request at all reaches the back office.
    void internalIdCheckedFirst() {
        QFETCH(std::optional<QString>, internalId);
        QCOMPARE(send(invoice(internalId), QStringLiteral("not an address")).error,
                 u"Exception: Falta o ID interno do documento.");
        QVERIFY(m_server->requests().isEmpty());
    }

    void serverWithoutData() {
        // The blank reply is used up by the first sending. The second gets the server's own answer
        // for ticket 999, which init() does not create, so no mail server is needed for either.
        m_server->enqueue(ScriptedReply::text(QStringLiteral(" ")),
                          QStringLiteral("Mob:ReadDocumentEmailPayload"));
        QCOMPARE(send(invoice()).error, u"Exception: O servidor não devolveu os dados para envio.");
        QCOMPARE(send(invoice(QStringLiteral("999"))).error, u"Exception: Documento inexistente.");
    }

    // Covers both a sending that works and one that is refused, since an error path is where a
    // password could slip into a message or a log.
    void passwordInNoOutput() {
        startSmtp({});
        const QString password = QStringLiteral("pos-mail");
        // The checks wait until finish() has run: a failed one in between would leave the function
        // with the output still redirected, and its message would be lost.
        OutputCapture capture;
        const QString sent = send(invoice()).error;
        // The wrong password begins with the right one, so a single search through the output
        // finds either.
        world().mail.password = password + QStringLiteral("-errada");
        const QString refused = send(invoice()).error;
        const QString output = capture.finish();
        QCOMPARE(sent, QString());
        QVERIFY(!refused.isEmpty());
        QVERIFY2(!output.contains(password), qPrintable(output));
        QVERIFY(!refused.contains(password));
        // The refused attempt added no message to that of the first.
        QCOMPARE(m_smtp->messages().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstPosEmailDelivery)
#include "tst_pos_email_delivery.moc"
