// The transport over real HTTPS against the test back office on loopback.
#include "client/pos_session_expired_exception.h"
#include "client/pos_session_navigation.h"
#include "client/shared_functions.h"
#include "platform/memory_preference_store.h"
#include "settings/config_service.h"
#include "support/backstop.h"
#include "support/manual_clock.h"
#include "support/task_outcome.h"
#include "support/test_back_office_server.h"
#include "support/test_certificates.h"

#include "settings/build_settings.h"

#include <QCoroTimer>
#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
// From the AddressSanitizer runtime: the bytes the program holds allocated now.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace std::chrono_literals;

namespace {

// This value is expected unchanged in the SOAPAction header.
const QString kAction = QStringLiteral("urn:pos/Mob");

// The envelope has blanks before the declaration, between elements and alone inside Query, plus a
// line break within a start tag and non-ASCII text. bodyIsCompactedUtf8 relies on each of these.
// The text K1001 also serves as a placeholder that heldRequestsLeaveNothingBehind replaces with an
// id for each call.
const QString kEnvelope = QStringLiteral(
    "  <?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"\n"
    "    xmlns:x=\"urn:x\">\n"
    "  <soap:Body>\n"
    "    <Mob xmlns=\"urn:pos/\">\n"
    "      <Session>K1</Session>\n"
    "      <job>\n"
    "        <xml ComId=\"K1001\">\n"
    "          <Action>POS.Get</Action>\n"
    "          <Query>  </Query>\n"
    "          <User>João Conceição</User>\n"
    "        </xml>\n"
    "      </job>\n"
    "    </Mob>\n"
    "  </soap:Body>\n"
    "</soap:Envelope>\n");

// Text in UTF-16 or UTF-32 (units of 2 or 4 bytes), with a byte-order mark when asked.
QByteArray wide(const QString& text, int unitSize, bool bigEndian, bool mark = false) {
    // Works on whole code points, so a character that QString stores as a surrogate pair counts as
    // one here and is split again only for two-byte units.
    QList<uint> codes = text.toUcs4();
    if (mark) {
        // The mark is added as a code point and takes the same path as the text, so it comes out
        // in the chosen byte order: FE FF for big-endian UTF-16, FF FE for little-endian.
        codes.prepend(0xFEFF);
    }
    QByteArray bytes;
    for (char32_t code : codes) {
        QList<char32_t> units{code};
        // A code point above U+FFFF does not fit into two bytes. U+1D11E, for example, becomes the
        // units D834 and DD1E. With four-byte units it stays whole.
        if (unitSize == 2 && QChar::requiresSurrogates(code)) {
            units = {QChar::highSurrogate(code), QChar::lowSurrogate(code)};
        }
        for (char32_t unit : units) {
            for (int i = 0; i < unitSize; ++i) {
                // Picks the byte to write next. For two-byte units the shifts are 8 then 0 in
                // big-endian order and 0 then 8 in little-endian, so "<" becomes 00 3C or 3C 00.
                const int shift = 8 * (bigEndian ? unitSize - 1 - i : i);
                bytes.append(char((unit >> shift) & 0xFF));
            }
        }
    }
    return bytes;
}

// The most memory the process holds while a call runs, sampled every few
// milliseconds: the live heap under AddressSanitizer (whose quarantine keeps
// freed memory resident), else the resident size.
class PeakMemory {
  public:
    // The starting figure is taken before the timer runs. Samples are taken from the event loop,
    // so a peak is seen only if the loop turns while it lasts. The lambda keeps a pointer to this
    // object, which the QTimer member keeps from being copied.
    PeakMemory() : m_start(now()) {
        m_sampler.setInterval(2);
        QObject::connect(&m_sampler, &QTimer::timeout,
                         [this] { m_peak = std::max(m_peak, now()); });
        m_sampler.start();
    }
    // Takes one more sample at the call, so memory still held now counts even if the timer has not
    // fired since it was allocated.
    qint64 grown() const { return std::max(m_peak, now()) - m_start; }

  private:
    // Gives bytes in both builds. Without AddressSanitizer it reads the Linux status file, and
    // gives 0 if that cannot be opened or has no VmRSS line.
    static qint64 now() {
#ifdef __SANITIZE_ADDRESS__
        return qint64(__sanitizer_get_current_allocated_bytes());
#else
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) {
            return 0;
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                // The line reads like "VmRSS:   1234 kB". Dropping its six-character label and
                // taking the first word leaves 1234, and times 1024 that is 1263616 bytes.
                return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
            }
        }
        return 0;
#endif
    }

    QTimer m_sampler;
    qint64 m_start;
    // Zero is below any real sample, so the first sample replaces it.
    qint64 m_peak = 0;
};

// What one request came to, in a form that tests can compare: a reply, nothing at all, or an
// expired session. The type of the text varies because the transport can give a QString or UTF-8
// bytes.
template <typename Text>
struct Answer {
    // No value means that the transport gave nothing. An empty string is a different result: a
    // reply that had an empty body.
    std::optional<Text> reply;
    bool expired = false;
};
using Outcome = Answer<QString>;

// Turns the expiry exception into a value, so that a test can start a request now and look at its
// end later. Other exceptions pass through to whoever awaits the task. The request is taken by
// value, so the coroutine owns it until it has finished.
template <typename Text>
QCoro::Task<Answer<Text>> outcomeOf(QCoro::Task<std::optional<Text>> request) {
    Answer<Text> outcome;
    try {
        outcome.reply = co_await std::move(request);
    } catch (const PosSessionExpiredException& error) {
        // The user's message is checked along with the exception type: with another text the flag
        // stays false, and a test that expects an expiry fails.
        outcome.expired = error.userText() == QStringLiteral("A sessão terminou. Volte a entrar.");
    }
    co_return outcome;
}

}  // namespace

// Each test scripts what the back office will answer, posts an envelope through the transport,
// then checks both the outcome and the requests the server recorded. Replies have to be queued
// before the call that uses them. Most tests name the server's endpoint directly; those about
// configuration save it first and post without one. Tests about time-outs stop the clock and hold
// the answer, so the result does not depend on the speed of the machine.
class TstSoapTransport : public QObject {
    Q_OBJECT

  public:
    // Done once for all tests, before the first server starts. The test servers' certificates are
    // accepted because of this, except for the one made as Untrusted.
    TstSoapTransport() { trustTestCa(); }

  private:
    std::unique_ptr<TestBackOfficeServer> m_server;
    // Shared by the ConfigService that saves a server in storeServer() and the one inside each
    // transport, so what the first saves the second reads.
    std::shared_ptr<MemoryPreferenceStore> m_store;

    // Builds a new transport on each call. What carries over from one to the next is the content
    // of m_store.
    SharedFunctions transport() const { return SharedFunctions(ConfigService(m_store)); }

    // Without an endpoint this posts to m_server, not to the configured server. Tests about the
    // configuration therefore call soapPost themselves and leave the endpoint out.
    Outcome post(SharedFunctions::PostOptions options = {},
                 std::optional<QUrl> endpoint = std::nullopt, const QString& action = kAction) {
        return POS_AWAIT(outcomeOf(transport().soapPost(
            action, kEnvelope, endpoint ? endpoint : m_server->endpoint(), options)));
    }

    // The same scripted reply as received through soapPost and through soapPostUtf8, for checking
    // that the two apply the same rules.
    struct BothForms {
        Outcome text;
        Answer<QByteArray> utf8;

        // The bytes are the text's, and both forms raised alike.
        bool agree() const {
            // No reply stays no reply here and does not become empty bytes, so a case where one
            // form gives nothing and the other an empty body counts as a disagreement.
            const std::optional<QByteArray> encoded =
                text.reply ? std::optional(text.reply->toUtf8()) : std::nullopt;
            return utf8.reply == encoded && utf8.expired == text.expired;
        }
    };

    // Posts the reply once for its text and once for its UTF-8.
    BothForms postBothForms(const ScriptedReply& reply, SharedFunctions::PostOptions options) {
        BothForms both;
        // A queued reply serves one request, so it is queued again for the second form. Callers
        // therefore see two requests, and two warnings when the session has expired.
        m_server->enqueue(reply);
        both.text = post(options);
        m_server->enqueue(reply);
        both.utf8 = POS_AWAIT(
            outcomeOf(transport().soapPostUtf8(kAction, kEnvelope, m_server->endpoint(), options)));
        return both;
    }

    // Stores one active configuration with the address written as host and port, without a scheme.
    // The save is awaited, so a request made afterwards finds it.
    void storeServer(const QString& server, bool useHttps) {
        AppConfig::Fields fields;
        fields.apiConfigurations = {
            ApiConfiguration(QStringLiteral("api_1"), QStringLiteral("Loja"), server, useHttps)};
        fields.activeApiId = QStringLiteral("api_1");
        fields.server = server;
        fields.useHttps = useHttps;
        POS_AWAIT(ConfigService(m_store).save(AppConfig(fields)));
    }

  private slots:
    // The preference store starts empty, so no server is configured until a test calls
    // storeServer().
    void init() {
        m_server = std::make_unique<TestBackOfficeServer>();
        QVERIFY(m_server->start());
        m_store = std::make_shared<MemoryPreferenceStore>();
    }

    void cleanup() {
        // The hook is shared by the whole program, and the tests' lambdas capture their local
        // variables by reference. It is cleared after each test because those variables are gone
        // by then.
        PosSessionNavigation::setWarningHook({});
        m_server.reset();
    }

    // Checks the two headers the transport sets and then that no unexpected ones travel with them.
    void headersAsReceived() {
        m_server->enqueue(ScriptedReply::text(QStringLiteral("<ok/>")));
        QCOMPARE(post().reply, QStringLiteral("<ok/>"));
        QCOMPARE(m_server->requests().size(), 1);
        const RecordedRequest& request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/service.asmx"));
        QCOMPARE(request.header("SOAPAction"), kAction.toUtf8());
        QCOMPARE(request.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
        // Beyond the two, only what the HTTP client itself always sends.
        const QSet<QByteArray> protocol = {
            "host",       "content-length", "connection",  "accept-encoding", "accept-language",
            "user-agent", "soapaction",     "content-type"};
        // Compares with a closed list, so a header added to the transport fails this test until
        // its name, in lower case, is in the list.
        for (const QByteArray& name : request.headerNames()) {
            QVERIFY2(protocol.contains(name), name.constData());
        }
    }

    // Blanks before the declaration and between tags are removed, and the blank-only Query becomes
    // empty. The line break inside the Envelope start tag stays, since it lies within a tag, and
    // the name arrives as UTF-8.
    void bodyIsCompactedUtf8() {
        m_server->enqueue(ScriptedReply::text(QStringLiteral("<ok/>")));
        QVERIFY(post().reply);
        const RecordedRequest& request = m_server->requests().first();
        QCOMPARE(request.body,
                 QStringLiteral(
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                     "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"\n"
                     "    xmlns:x=\"urn:x\"><soap:Body><Mob xmlns=\"urn:pos/\"><Session>K1"
                     "</Session><job><xml ComId=\"K1001\"><Action>POS.Get</Action><Query></Query>"
                     "<User>João Conceição</User></xml></job></Mob></soap:Body></soap:Envelope>")
                     .toUtf8());
        // These values are what the server parsed from the compacted body, so the envelope is
        // still readable after the blanks have gone.
        QCOMPARE(request.operation, QStringLiteral("Mob"));
        QCOMPARE(request.comId, QStringLiteral("K1001"));
        QCOMPARE(request.query, QString());
        QCOMPARE(request.element(u"User"), QStringLiteral("João Conceição"));
    }

    // The configuration is saved with HTTPS switched off, and the request still has to reach a
    // server that speaks TLS.
    void configuredServerIsCalledOverHttps() {
        storeServer(QStringLiteral("127.0.0.1:%1").arg(m_server->port()), false);
        m_server->enqueue(ScriptedReply::text(QStringLiteral("<configured/>")));
        const Outcome outcome = POS_AWAIT(outcomeOf(transport().soapPost(kAction, kEnvelope)));
        QCOMPARE(outcome.reply, QStringLiteral("<configured/>"));
        QCOMPARE(m_server->requests().size(), 1);
    }

    // Without a configuration service of its own the transport reads the
    // application's preferences at every request: a server saved elsewhere
    // in the application is the one the next request goes to.
    void applicationConfigurationAppliesToTheNextRequest() {
        TestBackOfficeServer other;
        QVERIFY(other.start());
        QCoreApplication::setOrganizationName(QStringLiteral("DaduviTransportTest"));
        QCoreApplication::setApplicationName(QStringLiteral("DaduviTransportTest"));
        // Saves through a ConfigService without a store of its own, as the transport below is
        // made, so both use the application's preferences and not m_store.
        const auto saveServer = [](const TestBackOfficeServer& server) {
            AppConfig::Fields fields;
            fields.apiConfigurations = {ApiConfiguration::fromUrl(server.endpoint().toString(),
                                                                  QStringLiteral("Loja"), true,
                                                                  QStringLiteral("api_1"))};
            fields.activeApiId = QStringLiteral("api_1");
            POS_AWAIT(ConfigService().save(AppConfig(fields)));
        };
        // Posts without an endpoint and without a given configuration, so the saved preferences
        // alone decide which server is called.
        const auto request = [] {
            return POS_AWAIT(outcomeOf(SharedFunctions().soapPost(kAction, kEnvelope))).reply;
        };
        m_server->enqueue(ScriptedReply::text(QStringLiteral("<first/>")));
        other.enqueue(ScriptedReply::text(QStringLiteral("<second/>")));
        saveServer(*m_server);
        QCOMPARE(request(), QStringLiteral("<first/>"));
        saveServer(other);
        QCOMPARE(request(), QStringLiteral("<second/>"));
        // Each server has had one request, so the second did not go to the first server as well.
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(other.requests().size(), 1);
    }

    // The scheme is changed to HTTP on a port that speaks TLS, so a reply proves that the
    // transport went over HTTPS. The bare path "/" is completed to "/service.asmx".
    void httpEndpointIsCalledOverHttps() {
        QUrl endpoint = m_server->endpoint();
        endpoint.setScheme(QStringLiteral("HTTP"));
        endpoint.setPath(QStringLiteral("/"));
        m_server->enqueue(ScriptedReply::text(QStringLiteral("<ok/>")));
        QCOMPARE(post({}, endpoint).reply, QStringLiteral("<ok/>"));
        QCOMPARE(m_server->requests().first().path, QByteArray("/service.asmx"));
    }

    void nothingSentWithoutUsableEndpoint_data() {
        QTest::addColumn<QString>("endpoint");  // empty: the configured server, of which none
        // An empty endpoint means that none is passed. The store is empty too, so there is no
        // configured server to fall back on.
        QTest::newRow("no configuration") << "";
        // This row and the next carry the port of the running server, so if they were sent wrongly
        // the request could turn up in its records.
        QTest::newRow("ftp") << "ftp://127.0.0.1:%1/";
        QTest::newRow("user information") << "https://ana@127.0.0.1:%1/";
        QTest::newRow("no host") << "https:///service.asmx";
    }
    void nothingSentWithoutUsableEndpoint() {
        QFETCH(QString, endpoint);
        // Puts the real port into the address. The row without a host has no placeholder and stays
        // as it is.
        const std::optional<QUrl> url =
            endpoint.isEmpty() ? std::nullopt
                               : std::optional<QUrl>(QUrl(endpoint.replace(
                                     QStringLiteral("%1"), QString::number(m_server->port()))));
        // A request sent would get no answer, and with the clock standing
        // still no time-out either: the call ends only because it sent nothing.
        ManualClock clock;
        ScopedClock scoped(clock);
        m_server->enqueue(ScriptedReply::silence());
        const auto call = startTask(outcomeOf(transport().soapPost(kAction, kEnvelope, url)));
        POS_TRY_VERIFY(call->done);
        // An unusable endpoint looks to the caller like any other failed request: no reply, and no
        // expired session.
        QVERIFY(!call->value->reply);
        QVERIFY(!call->value->expired);
        QVERIFY(m_server->requests().isEmpty());
    }

    void unreadableConfigurationGivesNothing() {
        storeServer(QStringLiteral("127.0.0.1:%1").arg(m_server->port()), true);
        // Set after the server has been saved, so the call fails on reading the preferences and
        // not for want of a configuration.
        m_store->failReads = true;
        const Outcome outcome = POS_AWAIT(outcomeOf(transport().soapPost(kAction, kEnvelope)));
        QVERIFY(!outcome.reply);
        QVERIFY(m_server->requests().isEmpty());
    }

    // A line break in a header value would start a further header line, here X-Extra. The whole
    // request is dropped; it is not sent with a shortened action.
    void actionThatWouldWriteHeadersIsNotSent() {
        ManualClock clock;  // as above
        ScopedClock scoped(clock);
        m_server->enqueue(ScriptedReply::silence());
        const auto call = startTask(outcomeOf(transport().soapPost(
            kAction + QStringLiteral("\r\nX-Extra: 1"), kEnvelope, m_server->endpoint())));
        POS_TRY_VERIFY(call->done);
        QVERIFY(!call->value->reply);
        QVERIFY(m_server->requests().isEmpty());
    }

    // With status 200 the body is given back as it is, even when empty or blank. With the other
    // statuses here it is given only if returnBodyOnError is set and the body holds more than
    // white space.
    void statusRules_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("returnBodyOnError");
        QTest::addColumn<std::optional<QString>>("result");
        const std::optional<QString> none;
        // The expected value is an empty string and not none: an empty success is still a reply.
        QTest::newRow("200 empty") << 200 << QByteArray() << false << std::optional(QString(""));
        QTest::newRow("200 blank")
            << 200 << QByteArray(" \n") << false << std::optional(QString(" \n"));
        QTest::newRow("404 body, server action")
            << 404 << QByteArray("<Erro>não existe</Erro>") << true
            << std::optional(QStringLiteral("<Erro>não existe</Erro>"));
        QTest::newRow("404 body, sign-in") << 404 << QByteArray("<Erro/>") << false << none;
        QTest::newRow("503 blank") << 503 << QByteArray(" \r\n\t") << true << none;
        QTest::newRow("503 empty") << 503 << QByteArray() << true << none;
        QTest::newRow("500 fault") << 500 << QByteArray("<Fault>x</Fault>") << true
                                   << std::optional(QStringLiteral("<Fault>x</Fault>"));
        QTest::newRow("400 body") << 400 << QByteArray("<bad/>") << true
                                  << std::optional(QStringLiteral("<bad/>"));
        // A redirect falls under the same rule as an error status, so its own body is the result.
        QTest::newRow("302 is not followed")
            << 302 << QByteArray("<moved/>") << true << std::optional(QStringLiteral("<moved/>"));
    }
    void statusRules() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, returnBodyOnError);
        QFETCH(std::optional<QString>, result);
        const BothForms both =
            postBothForms(ScriptedReply::bytes(body, "text/xml; charset=utf-8", status),
                          {.returnBodyOnError = returnBodyOnError});
        QCOMPARE(both.text.reply, result);
        QVERIFY(both.agree());
        // One request for each form: no status in the table makes the transport send again.
        QCOMPARE(m_server->requests().size(), 2);
    }

    // The declared charset decides how the bytes are read, and a missing or unknown one falls back
    // to a single-byte reading. Bytes that break the declared encoding give nothing, so damaged
    // text is not passed on as if it were a reply.
    void charsets_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QString>>("result");
        const QString cafe = QStringLiteral("<d>Café à mesa</d>");
        QTest::newRow("utf-8") << QByteArray("text/xml; charset=utf-8") << cafe.toUtf8()
                               << std::optional(cafe);
        // The mark EF BB BF is not part of the text and must be gone from the result, in both
        // forms.
        QTest::newRow("utf-8, byte-order mark")
            << QByteArray("text/xml; charset=utf-8") << "\xEF\xBB\xBF" + cafe.toUtf8()
            << std::optional(cafe);
        QTest::newRow("quoted, capitals")
            << QByteArray("text/xml;Charset=\"UTF-8\"") << cafe.toUtf8() << std::optional(cafe);
        QTest::newRow("latin-1") << QByteArray("text/xml; charset=ISO-8859-1") << cafe.toLatin1()
                                 << std::optional(cafe);
        // The byte 80 is the euro sign in windows-1252 but a control character in ISO-8859-1, so
        // this row tells the two apart.
        QTest::newRow("windows-1252")
            << QByteArray("text/xml; charset=windows-1252") << QByteArray("<d>\x80 5</d>")
            << std::optional(QStringLiteral("<d>€ 5</d>"));
        QTest::newRow("none declared")
            << QByteArray("text/xml") << cafe.toLatin1() << std::optional(cafe);
        QTest::newRow("no content type") << QByteArray() << cafe.toLatin1() << std::optional(cafe);
        QTest::newRow("unknown charset")
            << QByteArray("text/xml; charset=x-made-up") << cafe.toLatin1() << std::optional(cafe);
        // E9 starts a three-byte sequence in UTF-8, and "<" cannot continue it. The bytes would be
        // readable as Latin-1, but the declared charset is not overridden.
        QTest::newRow("invalid utf-8") << QByteArray("text/xml; charset=utf-8")
                                       << QByteArray("<d>caf\xe9</d>") << std::optional<QString>();
        // C3 needs one more byte and the body ends there, so the end of the input has to be
        // checked as well.
        QTest::newRow("truncated utf-8") << QByteArray("text/xml; charset=utf-8")
                                         << QByteArray("<d>caf\xc3") << std::optional<QString>();

        // The clef lies outside the basic plane, so the rows below cover surrogate pairs in UTF-16
        // and code points of more than 16 bits in UTF-32.
        const QString clef = QStringLiteral("<d>Café 𝄞</d>");
        const auto row = [](const char* name, const char* charset, const QByteArray& body,
                            const std::optional<QString>& result) {
            QTest::newRow(name) << QByteArray("text/xml; charset=") + charset << body << result;
        };
        const std::optional<QString> none;
        row("utf-16le", "utf-16le", wide(clef, 2, false), clef);
        row("utf-16be", "UTF-16BE", wide(clef, 2, true), clef);
        // Plain "utf-16" does not name a byte order. The mark decides it and is then dropped;
        // without a mark, as two rows below, little-endian is taken.
        row("utf-16, mark big-endian", "utf-16", wide(clef, 2, true, true), clef);
        row("utf-16, mark little-endian", "utf-16", wide(clef, 2, false, true), clef);
        row("utf-16, no mark: little-endian", "utf-16", wide(clef, 2, false), clef);
        row("utf-32le", "utf-32le", wide(clef, 4, false), clef);
        row("utf-32be, mark", "utf-32be", wide(clef, 4, true, true), clef);
        row("utf-32, mark big-endian", "utf-32", wide(clef, 4, true, true), clef);
        // No bytes at all is a valid, empty text and not a truncated one.
        row("utf-16 empty", "utf-16", QByteArray(), QString(""));
        // One byte too many leaves half a unit at the end. The whole reply is refused, not just
        // its last character.
        row("utf-16, odd length", "utf-16le", wide(clef, 2, false) + 'x', none);
        // The bytes 34 D8 are the unit D834, which must be followed by a low surrogate, but 41 00
        // is the letter A. The length is passed explicitly because the zero byte would otherwise
        // end the literal.
        row("utf-16, lone high surrogate", "utf-16le",
            wide(QStringLiteral("<d>"), 2, false) + QByteArray("\x34\xd8\x41\x00", 4), none);
        row("utf-16, high surrogate at the end", "utf-16be",
            wide(QStringLiteral("<d>"), 2, true) + QByteArray("\xd8\x34", 2), none);
        row("utf-16, lone low surrogate", "utf-16be",
            wide(QStringLiteral("<d>"), 2, true) + QByteArray("\xdc\x00", 2), none);
        // Read as little-endian, the bytes make 0x00110000, the first value past the last Unicode
        // code point.
        row("utf-32, past U+10FFFF", "utf-32le",
            wide(QStringLiteral("<d>"), 4, false) + QByteArray("\x00\x00\x11\x00", 4), none);
        // The value is D800. Surrogates belong to UTF-16 and are not characters, so UTF-32 may not
        // contain one.
        row("utf-32, surrogate", "utf-32be", QByteArray("\x00\x00\xd8\x00", 4), none);
        row("utf-32, length not a multiple of four", "utf-32le",
            wide(clef, 4, false) + QByteArray(2, '\0'), none);
    }
    // Each row is also read through soapPostUtf8, whose bytes must be the UTF-8 of the decoded
    // text whatever charset the server used.
    void charsets() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QString>, result);
        const BothForms both =
            postBothForms(ScriptedReply::bytes(body, contentType), {.returnBodyOnError = true});
        QCOMPARE(both.text.reply, result);
        QVERIFY(both.agree());
    }

    void transportFailuresGiveNothing_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("connection closed") << int(ScriptedReply::Kind::CloseConnection);
        QTest::newRow("no answer") << int(ScriptedReply::Kind::Silence);
    }
    // This test runs on real time, so the silent row takes the full two seconds. The connection
    // that is closed and the answer that does not come must look the same to the caller.
    void transportFailuresGiveNothing() {
        QFETCH(int, kind);
        ScriptedReply reply;
        reply.kind = ScriptedReply::Kind(kind);
        m_server->enqueue(reply);
        // Time enough for the request to reach the server on a loaded machine.
        const Outcome outcome = post({.returnBodyOnError = true, .timeout = 2s});
        QVERIFY2(!outcome.reply, qPrintable(outcome.reply.value_or(QString())));
        // The transport sends once, and a lost answer does not make it try again by itself.
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(!outcome.expired);
    }

    // The client breaks off during the TLS handshake, before any HTTP is written, so the server
    // has recorded nothing.
    void untrustedCertificateGivesNothing() {
        TestBackOfficeServer stranger(TestBackOfficeServer::Certificate::Untrusted);
        QVERIFY(stranger.start());
        stranger.enqueue(ScriptedReply::text(QStringLiteral("<ok/>")));
        const Outcome outcome = post({.returnBodyOnError = true}, stranger.endpoint());
        QVERIFY(!outcome.reply);
        QVERIFY(stranger.requests().isEmpty());
    }

    // At the time-out the request is aborted: its late answer, even one that
    // says the session expired, never reaches the client. The answer is held
    // until the client has given up, however slow the machine.
    void timeoutAbortsTheRequest() {
        ManualClock clock;
        ScopedClock scoped(clock);
        int warnings = 0;
        // Counts the warnings. The body of the held reply says that the session expired, so
        // reading it would raise the count.
        PosSessionNavigation::setWarningHook([&warnings]() -> QCoro::Task<> {
            ++warnings;
            co_return;
        });
        m_server->enqueue(ScriptedReply::text(QStringLiteral("<late>session expired</late>")));
        m_server->holdNext(QStringLiteral("Mob:POS.Get"));
        const auto call = startTask(
            outcomeOf(transport().soapPost(kAction, kEnvelope, m_server->endpoint(),
                                           {.returnBodyOnError = true, .timeout = 1000ms})));
        POS_TRY_COMPARE(m_server->heldCount(), 1);
        // One millisecond short of the limit the call must still be running; the next step reaches
        // exactly 1000 ms. The queued events are run in between so that a time-out firing too
        // early would show.
        clock.advance(999ms);
        runQueuedEvents();
        QVERIFY(!call->done);
        clock.advance(1ms);
        POS_TRY_VERIFY(call->done);
        QVERIFY(!call->value->reply);
        QVERIFY(!call->value->expired);
        QCOMPARE(m_server->requests().size(), 1);
        // The answer is still held after the client has given up, so it was the time-out that
        // ended the call.
        QCOMPARE(m_server->heldCount(), 1);
        // The client closed the connection: the server sees it before it answers.
        POS_TRY_COMPARE(m_server->openConnections(), 0);
        m_server->releaseHeld();
        QCOMPARE(m_server->answersSent(), 0);
        runQueuedEvents();
        QCOMPARE(warnings, 0);

        // An aborted request must not spoil the following one: a new request to the same server
        // gets its own reply.
        m_server->enqueue(ScriptedReply::text(QStringLiteral("<next/>")));
        QCOMPARE(post({.returnBodyOnError = true}).reply, QStringLiteral("<next/>"));
    }

    // More requests than the client opens connections to one host, all held by
    // the server: each gives nothing at its time-out, none leaves after it (a
    // queued one is dropped, not sent late), and the connections are free again.
    void heldRequestsLeaveNothingBehind() {
        // Qt's HTTP/1.1 client opens six connections to one host; the rest wait
        // in the client for one to be free.
        constexpr int kConnections = 6;
        // Eight requests: six take up the connections and two are left waiting inside the client.
        constexpr int kRequests = kConnections + 2;
        ManualClock clock;
        ScopedClock scoped(clock);
        // A handler answers every request on the route, so nothing depends on how many replies
        // have been queued.
        m_server->setHandler(QStringLiteral("Mob:POS.Get"),
                             [](const RecordedRequest&, BackOfficeWorld&) {
                                 return ScriptedReply::text(QStringLiteral("<late/>"));
                             });
        for (int i = 0; i < kConnections; ++i) {
            m_server->holdNext(QStringLiteral("Mob:POS.Get"));
        }
        // The ids of calls that have already ended. A request the server records under one of them
        // was sent after its time-out.
        QSet<QString> givenUp;
        QStringList sentAfterTimeout;
        // The check is made at the moment each request is recorded, since looking at the list
        // afterwards would not show whether it came before or after the time-out.
        connect(m_server.get(), &TestBackOfficeServer::requestRecorded, this, [&](int index) {
            const QString comId = m_server->requests().at(index).comId;
            if (givenUp.contains(comId)) {
                sentAfterTimeout.append(comId);
            }
        });
        // Each call gets an id of its own, taken by value because the coroutine needs it after the
        // loop has moved on. The id is marked as given up as soon as the transport returns.
        const auto timed = [&](QString comId) -> QCoro::Task<Outcome> {
            // A named object inside the coroutine, so the transport lives for as long as the
            // request is awaited.
            const SharedFunctions client = transport();
            QString envelope = kEnvelope;
            envelope.replace(QStringLiteral("K1001"), comId);
            Outcome outcome = co_await outcomeOf(
                client.soapPost(kAction, envelope, m_server->endpoint(), {.timeout = 1000ms}));
            givenUp.insert(comId);
            co_return outcome;
        };
        std::vector<std::shared_ptr<RunningTask<Outcome>>> calls;
        for (int i = 0; i < kRequests; ++i) {
            calls.push_back(startTask(timed(QString::number(i))));
        }
        POS_TRY_COMPARE(m_server->heldCount(), kConnections);
        // Lets a seventh request arrive, if one could, before the count shows that the remaining
        // two are still waiting in the client.
        runQueuedEvents();
        QCOMPARE(m_server->requests().size(), kConnections);

        // One advance ends all eight calls, so the time a request spends waiting for a connection
        // counts towards its time-out.
        clock.advance(1000ms);
        for (const auto& call : calls) {
            POS_TRY_VERIFY(call->done);
            QVERIFY(!call->value->reply);
            QVERIFY(!call->value->expired);
        }
        // Every connection is closed and free again; the late answers reach none.
        POS_TRY_COMPARE(m_server->openConnections(), 0);
        m_server->releaseHeld();
        QCOMPARE(m_server->answersSent(), 0);

        // A queued request not dropped would go out as the connections came
        // free, ahead of the ninth, which the client queues behind it.
        m_server->enqueue(ScriptedReply::text(QStringLiteral("<ninth/>")));
        const auto ninth = startTask(outcomeOf(transport().soapPost(
            kAction, kEnvelope, m_server->endpoint(), {.returnBodyOnError = true})));
        POS_TRY_VERIFY(ninth->done);
        // The handler is still set and would have answered with "<late/>", so the queued reply
        // takes precedence over it.
        QCOMPARE(ninth->value->reply, QStringLiteral("<ninth/>"));
        QVERIFY2(sentAfterTimeout.isEmpty(), qPrintable(sentAfterTimeout.join(u' ')));
        // Six held requests and the ninth make seven: the two that were waiting never reached the
        // server.
        QCOMPARE(m_server->requests().size(), kConnections + 1);
    }

    // A body past the cap is refused as it comes, from its declared length or
    // from what has arrived, and it is never held whole.
    void oversizedReplyGivesNothing_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("200 MB declared") << qint64(200) * 1024 * 1024;
        QTest::newRow("endless") << ScriptedReply::kEndless;
    }
    void oversizedReplyGivesNothing() {
        QFETCH(qint64, bytes);
        // Four megabytes, or 4194304 bytes: far less than either reply in the table, and small
        // enough to be taken whole at the end.
        constexpr qint64 kCap = 4 * 1024 * 1024;
        BuildSettings::instance().maxReplyBytes = kCap;
        // The limit belongs to settings shared by the whole program. The guard restores them on
        // every way out, including a QVERIFY that fails and returns early.
        const auto restore = qScopeGuard([] { BuildSettings::instance() = BuildSettings{}; });
        m_server->enqueue(ScriptedReply::stream(bytes));
        // The clock stands still: an endless reply taken in until its
        // time-out would never end.
        ManualClock clock;
        ScopedClock scoped(clock);
        // Created just before the call, so that what the server and the earlier setup hold is part
        // of the starting figure.
        const PeakMemory memory;
        const auto call = startTask(outcomeOf(transport().soapPost(
            kAction, kEnvelope, m_server->endpoint(), {.returnBodyOnError = true})));
        POS_TRY_VERIFY(call->done);
        QVERIFY(!call->value->reply);
        QVERIFY(!call->value->expired);
        // The server runs in the same process, so its buffers count as well. The limit is 32 MB,
        // well under the 200 MB that the first row would need if it were kept whole.
        QVERIFY2(memory.grown() < 8 * kCap, qPrintable(QString::number(memory.grown())));

        // Just within the cap is a reply like any other.
        m_server->enqueue(ScriptedReply::stream(kCap));
        const std::optional<QString> whole =
            post({.returnBodyOnError = true, .timeout = kBackstop}).reply;
        QVERIFY(whole);
        // Compares characters with bytes, which fits because the streamed body has one byte for
        // each character. A reply of exactly the limit is still accepted.
        QCOMPARE(whole->size(), kCap);
    }

    // The endpoint goes out encoded as the caller wrote it.
    void encodedEndpointReachesServerAsWritten_data() {
        QTest::addColumn<QString>("address");  // after https://127.0.0.1:<port>
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("blank in the path")
            << "/minha%20loja/service.asmx" << QByteArray("/minha%20loja/service.asmx");
        QTest::newRow("blank in the query")
            << "/service.asmx?loja=a%20b" << QByteArray("/service.asmx?loja=a%20b");
        // Decoding the address and encoding it again would turn %2F into a path separator and so
        // name a different resource.
        QTest::newRow("encoded slash")
            << "/a%2Fb/service.asmx" << QByteArray("/a%2Fb/service.asmx");
        // The escaped percent sign must come through once: decoded it would be a bare "%", and
        // encoded again it would be "%2525".
        QTest::newRow("encoded percent")
            << "/100%25/service.asmx" << QByteArray("/100%25/service.asmx");
        QTest::newRow("non-ASCII path, encoded")
            << "/caf%C3%A9/service.asmx" << QByteArray("/caf%C3%A9/service.asmx");
        // Plain text and its encoded form in the row above must reach the server as the same
        // bytes, C3 A9 for the accented letter.
        QTest::newRow("non-ASCII path, as text")
            << "/café/service.asmx" << QByteArray("/caf%C3%A9/service.asmx");
        QTest::newRow("non-ASCII query") << "/service.asmx?loja=S%C3%A3o%20Jo%C3%A3o"
                                         << QByteArray("/service.asmx?loja=S%C3%A3o%20Jo%C3%A3o");
        // Completing a path that ends in a slash must leave the escapes before it untouched.
        QTest::newRow("service path added")
            << "/minha%20loja/" << QByteArray("/minha%20loja/service.asmx");
    }
    void encodedEndpointReachesServerAsWritten() {
        QFETCH(QString, address);
        QFETCH(QByteArray, path);
        const QUrl endpoint(QStringLiteral("https://127.0.0.1:%1").arg(m_server->port()) + address);
        m_server->enqueue(ScriptedReply::text(QStringLiteral("<ok/>")));
        QCOMPARE(post({}, endpoint).reply, QStringLiteral("<ok/>"));
        QCOMPARE(m_server->requests().size(), 1);
        // The recorded path includes the query, so both are checked byte for byte.
        QCOMPARE(m_server->requests().first().path, path);
    }

    // The expiry is recognised by its wording anywhere in the body, whatever the status and the
    // case of the letters. Even a ticket description that contains the words counts as an expired
    // session.
    void expiredSessionRaises_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("returnBodyOnError");
        // Here returnBodyOnError is off, so the caller would not be given this body; it must be
        // searched for the expiry all the same.
        QTest::newRow("500 fault in Portuguese")
            << 500
            << "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<soap:Body><soap:Fault><faultcode>soap:Server</faultcode>"
               "<faultstring>Erro: Sessão Inválida</faultstring></soap:Fault></soap:Body>"
               "</soap:Envelope>"
            << false;
        QTest::newRow("200 ticket description")
            << 200
            << "<Rows><Table><Talao>12</Talao><Descricao>Promo SESSION EXPIRED</Descricao>"
               "</Table></Rows>"
            << true;
        QTest::newRow("first thing of the reply, mixed case") << 200 << "SeSsIoN InVaLiD" << true;
        QTest::newRow("last thing of the reply") << 200 << "<r>ok</r>pos_session_expired" << true;
    }
    void expiredSessionRaises() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, returnBodyOnError);
        int warnings = 0;
        PosSessionNavigation::setWarningHook([&warnings]() -> QCoro::Task<> {
            ++warnings;
            co_return;
        });
        const BothForms both = postBothForms(ScriptedReply::text(body, status),
                                             {.returnBodyOnError = returnBodyOnError});
        QVERIFY(both.text.expired);
        QVERIFY(both.agree());
        // One warning for each of the two posts. They follow one another, so the second cannot
        // join the first.
        QCOMPARE(warnings, 2);
        QVERIFY(!PosSessionNavigation::hasPendingWarning());
    }

    // With no hook set there is nothing to show or to wait for, but the caller must still learn
    // that the session has ended.
    void expiredSessionWithoutHookStillRaises() {
        m_server->enqueue(ScriptedReply::fault(QStringLiteral("POS_SESSION_EXPIRED")));
        QVERIFY(post({.returnBodyOnError = true}).expired);
    }

    // The hook throws after it has been suspended once, so the failure arrives through the awaited
    // task. The request then ends with neither a reply nor an expiry, and the pending warning is
    // cleared so that a later one is not blocked.
    void failingWarningGivesNothing() {
        PosSessionNavigation::setWarningHook([]() -> QCoro::Task<> {
            co_await QCoro::sleepFor(10ms);
            throw StateError(QStringLiteral("no navigator"));
        });
        m_server->enqueue(ScriptedReply::fault(QStringLiteral("sessao expirada")));
        const Outcome outcome = post({.returnBodyOnError = true});
        QVERIFY(!outcome.expired);
        QVERIFY(!outcome.reply);
        QVERIFY(!PosSessionNavigation::hasPendingWarning());
    }

    // Requests that meet an expired session while the warning is up join it:
    // one warning, and each of them raises once it has been closed.
    void concurrentExpiriesShareOneWarning() {
        int warnings = 0;
        bool dismissed = false;
        bool closed = false;
        // Stays open until the test sets dismissed, as a dialog does while it waits for the user.
        // It sets closed last, so the test can tell whether a request ended before the warning
        // did.
        PosSessionNavigation::setWarningHook([&]() -> QCoro::Task<> {
            ++warnings;
            while (!dismissed) {
                co_await QCoro::sleepFor(5ms);
            }
            closed = true;
        });
        for (int i = 0; i < 3; ++i) {
            m_server->enqueue(ScriptedReply::text(QStringLiteral("<r>Sessão terminada</r>")));
        }
        // The tasks are kept in a list and run side by side; awaiting each in turn would give
        // three separate warnings.
        std::vector<QCoro::Task<Outcome>> requests;
        for (int i = 0; i < 3; ++i) {
            requests.push_back(
                outcomeOf(transport().soapPost(kAction, kEnvelope, m_server->endpoint())));
        }
        POS_TRY_COMPARE(m_server->answersSent(), 3);
        POS_TRY_COMPARE(warnings, 1);
        // Every reply has reached the client and joined the warning.
        POS_TRY_COMPARE(PosSessionNavigation::waitingRequests(), 3);
        // All three requests are waiting at this point, so releasing the warning now tests the
        // shared case and not a request that came late.
        QVERIFY(PosSessionNavigation::hasPendingWarning());
        dismissed = true;
        for (QCoro::Task<Outcome>& request : requests) {
            const Outcome outcome = POS_AWAIT(request);
            // Checked as each request ends: the expiry must not be raised while the warning is
            // still open.
            QVERIFY(closed);
            QVERIFY(outcome.expired);
        }
        QCOMPARE(warnings, 1);
        QVERIFY(!PosSessionNavigation::hasPendingWarning());

        // Once closed, the next expiry warns again.
        PosSessionNavigation::setWarningHook([&warnings]() -> QCoro::Task<> {
            ++warnings;
            co_return;
        });
        m_server->enqueue(ScriptedReply::text(QStringLiteral("<r>Sessão terminada</r>")));
        // The shared warning is forgotten once it has closed, so this request opens a new one and
        // the count goes from 1 to 2.
        QVERIFY(post().expired);
        QCOMPARE(warnings, 2);
    }

    // Handlers keep the back office's state between requests.
    void serverKeepsItsWorld() {
        // The handler gets the server's world by reference, so the line it adds is still there for
        // the next request. Numbers follow from the count: the first line is 1, the second 2.
        m_server->setHandler(QStringLiteral("Mob:POS.Insert"), [](const RecordedRequest& request,
                                                                  BackOfficeWorld& world) {
            world.lines.append({QStringLiteral("1"), int(world.lines.size()) + 1,
                                request.element(u"Reference"), QString(), QStringLiteral("1"),
                                QString()});
            return ScriptedReply::result(QStringLiteral("Mob"), QStringLiteral("<Ok/>"));
        });
        const auto insert = [this](const QString& reference) {
            return POS_AWAIT(transport().soapPost(
                kAction,
                QStringLiteral(
                    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
                    "envelope/\"><soap:Body><Mob xmlns=\"urn:pos/\"><job><xml ComId=\"1\">"
                    "<Action>POS.Insert</Action><Reference>%1</Reference></xml></job>"
                    "</Mob></soap:Body></soap:Envelope>")
                    .arg(reference),
                m_server->endpoint(), {.returnBodyOnError = true}));
        };
        // The result travels as text inside the SOAP answer, so its "<" arrives escaped while ">"
        // may stay as it is. The transport returns the envelope without unpacking it.
        QVERIFY(insert(QStringLiteral("CAFE"))->contains(u"&lt;Ok/>"));
        QVERIFY(insert(QStringLiteral("BICA")));
        QCOMPARE(m_server->world().lines.size(), 2);
        QCOMPARE(m_server->world().lines.at(1).reference, QStringLiteral("BICA"));
        // The route is made from the parsed body, operation Mob and action POS.Insert, and not
        // from the SOAPAction header, which is the same for all requests here.
        QCOMPARE(m_server->requests().at(1).route(), QStringLiteral("Mob:POS.Insert"));
    }
};

// Runs the tests under a QCoreApplication. The server, the client and the memory sampler all share
// its one event loop, so a test has to keep that loop turning while it waits.
QTEST_GUILESS_MAIN(TstSoapTransport)
#include "tst_soap_transport.moc"
