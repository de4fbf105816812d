// Server actions over real HTTPS against the test back office: what each
// action builds is what reaches the wire, and an input that cannot be sent
// never reaches it.
#include "client/pos_service.h"
#include "client/pos_sx_entity_service.h"
#include "foundation/pos_exception.h"
#include "foundation/xml_text.h"
#include "support/backstop.h"
#include "support/manual_clock.h"
#include "support/signed_in_back_office.h"
#include "support/task_outcome.h"
#include "support/test_back_office_server.h"

#include <QTest>

#include <functional>

using namespace std::chrono_literals;

namespace {

using Call = std::function<QCoro::Task<std::optional<QString>>(GlobalData)>;
using Rebuild = std::function<PosRequest(const GlobalData&, const QString&)>;

// Three endings can be told apart: a reply, an error text, or neither when the action finished
// without a usable answer. Both fields start empty, so a test can compare the one it expects to be
// untouched.
struct Outcome {
    std::optional<QString> reply;
    QString error;
};

// Turns a thrown PosException into data, because the tests compare its text. Both parameters are
// taken by value so that they live in the coroutine frame: a reference could dangle once the task
// suspends and the caller's temporaries are gone. Exceptions of other types still pass through.
QCoro::Task<Outcome> outcomeOf(Call call, GlobalData session) {
    Outcome outcome;
    try {
        outcome.reply = co_await call(std::move(session));
    } catch (const PosException& error) {
        outcome.error = error.userText();
    }
    co_return outcome;
}

// The values are picked to strain encoding: "é" takes two bytes in UTF-8, "&" must be escaped in
// XML, and the amount is negative. Each use builds a new copy with equal fields, so the sent and
// the rebuilt request start from the same input.
PosDocumentClose creditNote() {
    return {.ticket = QStringLiteral("88"),
            .docType = QStringLiteral("NC"),
            .series = QStringLiteral("A"),
            .paymentType = QStringLiteral("NU"),
            .amount = QStringLiteral("-3.00"),
            .vatNumber = QStringLiteral("501234567"),
            .name = QStringLiteral("Zé & Filhos")};
}

}  // namespace

// QTest keeps column values by meta type, so both function types are declared here. This has to
// stand outside the unnamed namespace because the macro specialises a Qt template.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Rebuild)

class TstPosActionsWire : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;

    // Usable only between init() and cleanup(), while m_office is set.
    GlobalData session() const { return m_office->session(); }

    // Waits until the action has ended, so the server's reply must be queued before this is
    // called.
    Outcome run(const Call& call) { return POS_AWAIT(outcomeOf(call, session())); }

  private slots:
    // Runs before every test function and every data row, so each starts with a new server and an
    // empty request record. The checks for exactly one request, or for none, depend on that.
    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        QVERIFY(m_office->server().start());
    }
    void cleanup() { m_office.reset(); }

    // Each row gives the same arguments to an action and to its request builder. The builder also
    // needs an id, which is known only after the action has sent its request.
    void builtRequestReachesTheWire_data() {
        QTest::addColumn<Call>("call");
        QTest::addColumn<Rebuild>("rebuild");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("soapAction");

        QTest::newRow("sales, table rule") << Call([](GlobalData s) {
            return PosService::getMesaLinhas(s, "007");
        }) << Rebuild([](const GlobalData& s, const QString& id) {
            return PosService::getMesaLinhasRequest(s, id, "007");
        }) << "Mob:POS.Lines" << QByteArray("urn:pos/Mob");
        QTest::newRow("document close") << Call([](GlobalData s) {
            return PosService::closePOS(s, creditNote());
        }) << Rebuild([](const GlobalData& s, const QString& id) {
            return PosService::closePOSRequest(s, id, creditNote());
        }) << "Mob:POS.Close" << QByteArray("urn:pos/Mob");
        // The ampersand must arrive escaped, or the body would not be well-formed XML.
        QTest::newRow("customer record") << Call([](GlobalData s) {
            return PosService::saveEntity(s, {.name = QStringLiteral("Ana & Rui")});
        }) << Rebuild([](const GlobalData& s, const QString& id) {
            return PosService::saveEntityRequest(s, id, {.name = QStringLiteral("Ana & Rui")});
        }) << "Mob:SaveEntity" << QByteArray("urn:pos/Mob");
        QTest::newRow("lookup without Version") << Call([](GlobalData s) {
            return PosService::readVendorLookup(s, "ReadCity", "Porto", false,
                                                QStringLiteral("13"));
        }) << Rebuild([](const GlobalData& s, const QString& id) {
            return PosService::readVendorLookupRequest(s, id, "ReadCity", "Porto", false,
                                                       QStringLiteral("13"));
        }) << "Mob:ReadCity" << QByteArray("urn:pos/Mob");
        // The same "ReadCity" as in the row above takes another way here: the route is
        // "SX:Soap_Sx.Ver_Municipios" instead of "Mob:ReadCity", and the SOAPAction changes with
        // it.
        QTest::newRow("entity register lookup") << Call([](GlobalData s) {
            return PosSxEntityService::readLookup(s, "ReadCity", "Porto", QStringLiteral("13"));
        }) << Rebuild([](const GlobalData& s, const QString& id) {
            return PosSxEntityService::readLookupRequest(s, id, "ReadCity", "Porto",
                                                         QStringLiteral("13"));
        }) << "SX:Soap_Sx.Ver_Municipios" << QByteArray("urn:pos/SX");
        // "<A>" looks like a tag and must travel as escaped text.
        QTest::newRow("entity register save") << Call([](GlobalData s) {
            return PosSxEntityService::saveEntityValues(s, false,
                                                        {{"Entidade", "9"}, {"Nome", "<A>"}});
        }) << Rebuild([](const GlobalData& s, const QString& id) {
            return PosSxEntityService::saveEntityValuesRequest(
                s, id, false, {{"Entidade", "9"}, {"Nome", "<A>"}});
        }) << "SX:Soap_Sx.Alterar_Entidade" << QByteArray("urn:pos/SX");
    }
    void builtRequestReachesTheWire() {
        QFETCH(Call, call);
        QFETCH(Rebuild, rebuild);
        QFETCH(QString, route);
        QFETCH(QByteArray, soapAction);
        m_office->server().enqueue(ScriptedReply::text(QStringLiteral("<ok/>")));

        const Outcome outcome = run(call);
        QCOMPARE(outcome.error, QString());
        QCOMPARE(outcome.reply, QStringLiteral("<ok/>"));
        // Checked before first(), which must not be called on an empty list. It also catches an
        // action that sends twice.
        QCOMPARE(m_office->server().requests().size(), 1);
        const RecordedRequest& request = m_office->server().requests().first();
        QCOMPARE(request.route(), route);
        QCOMPARE(request.header("SOAPAction"), soapAction);
        // The id differs from call to call, so it is read from the recorded request and fed to the
        // builder; everything else must then match byte for byte. The envelope is compacted first
        // because the body goes out in that form.
        QCOMPARE(request.body, compactXml(rebuild(session(), request.comId).envelope).toUtf8());
    }

    // A SOAP fault comes back as reply text for the caller to read, not as an exception. The reply
    // is tested for presence before it is dereferenced.
    void faultWithErrorStatusReachesTheCaller() {
        m_office->server().enqueue(ScriptedReply::fault(QStringLiteral("Talão inexistente")));
        const Outcome outcome = run([](GlobalData s) { return PosService::getIvaResumo(s, "5"); });
        QVERIFY(outcome.reply);
        QVERIFY(outcome.reply->contains(QStringLiteral("<faultstring>Talão inexistente")));
    }

    // A body of two spaces counts as no reply, and the 503 raises no error either: the caller just
    // gets an empty optional.
    void blankErrorReplyIsNothing() {
        m_office->server().enqueue(ScriptedReply::text(QStringLiteral("  "), 503));
        const Outcome outcome = run([](GlobalData s) { return PosService::dazUzaConfig(s); });
        QCOMPARE(outcome.reply, std::nullopt);
        QCOMPARE(outcome.error, QString());
    }

    // The close's long wait is the request's own: a shortened one gives up
    // on a silent server, a long one waits for a slow reply.
    void requestTimeoutIsTheWait() {
        // The default wait is checked before it is overwritten below.
        PosRequest quick = PosService::closePOSRequest(session(), "C1", creditNote());
        QCOMPARE(quick.timeout, 120'000ms);
        // Long enough to reach the server in a slow (sanitized) build.
        quick.timeout = 1500ms;
        // Silent for twice the shortened wait, then answering well within the long
        // one: the shortened wait, started first, runs first in the event loop
        // however late both come on a loaded machine.
        m_office->server().enqueue(
            ScriptedReply::text(QStringLiteral("<closed/>")).after(2 * quick.timeout));
        // The reply is due after 3000 ms and the wait ends at 1500 ms. Running out of time gives
        // an empty optional, not an exception.
        QCOMPARE(POS_AWAIT(PosRequest::send(quick)), std::nullopt);

        PosRequest patient = PosService::closePOSRequest(session(), "C2", creditNote());
        patient.timeout = 10s;
        // 400 ms against a limit of 10 s leaves ample room on a slow machine.
        m_office->server().enqueue(ScriptedReply::text(QStringLiteral("<closed/>")).after(400ms));
        QCOMPARE(POS_AWAIT(PosRequest::send(patient)), QStringLiteral("<closed/>"));
    }

    // The error column holds the whole user text, including the prefix for the kind of exception.
    void unsendableInputSendsNothing_data() {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("error");
        const QString table = QStringLiteral(
            "FormatException: Mesa/comanda inválida. Use um número entre 0 e 999999.");
        QTest::newRow("seven-digit table")
            << Call([](GlobalData s) { return PosService::getMesaTalao(s, "1234567", false); })
            << table;
        // A blank table is refused, not read as table 0, which would be in range.
        QTest::newRow("line for an empty table") << Call([](GlobalData s) {
            return PosService::insertPOS(s, {.table = " ", .quantity = 1, .version = "1.0"});
        }) << table;
        // The value 1 would be in range; the sign alone makes it invalid.
        QTest::newRow("VAT number for a table with a sign")
            << Call([](GlobalData s) { return PosService::posVat(s, "+1", "5"); }) << table;
        QTest::newRow("lines of a table with a letter")
            << Call([](GlobalData s) { return PosService::getMesaLinhas(s, "1a"); }) << table;
        // The number is written with a country prefix and spaces, and must be recognised in that
        // form too. The error is the same code as for a missing tax number.
        QTest::newRow("invoice-receipt for a placeholder number") << Call([](GlobalData s) {
            return PosService::closePOS(s, {.ticket = "1",
                                            .docType = "FR",
                                            .series = "A",
                                            .paymentType = "NU",
                                            .amount = "1",
                                            .vatNumber = "PT 999 999 990"});
        }) << QStringLiteral("FormatException: TAX_ID_REQUIRED");
        // "000" consists of digits only and is still refused, so a digits-only check would not be
        // enough.
        QTest::newRow("mail of a bad document id")
            << Call(
                   [](GlobalData s) { return PosService::getDocumentEmailPayload(s, "000", "PT"); })
            << QStringLiteral(
                   "Invalid argument(s) (documentId): O envio por email exige o ID interno "
                   "numérico do talão.");
        QTest::newRow("unknown lookup")
            << Call([](GlobalData s) { return PosSxEntityService::readLookup(s, "ReadZip", "1"); })
            << QStringLiteral(
                   "Invalid argument(s) (action): Lista de consulta desconhecida: \"ReadZip\".");
    }
    void unsendableInputSendsNothing() {
        QFETCH(Call, call);
        QFETCH(QString, error);
        // A request sent would get no answer, and with the clock standing
        // still no time-out either: the call ends only because it sent nothing.
        ManualClock clock;
        // Declared after the clock, so it is destroyed first and the clock outlives its use.
        ScopedClock scoped(clock);
        m_office->server().enqueue(ScriptedReply::silence());
        // Started without blocking, unlike run(): if a request did go out, waiting for the task
        // would hang, whereas the bounded check below fails.
        const auto ran = startTask(outcomeOf(call, session()));
        // The value may be read only once the task is done.
        POS_TRY_VERIFY(ran->done);
        QCOMPARE(ran->value->error, error);
        QCOMPARE(ran->value->reply, std::nullopt);
        // The error text alone would not prove this, since an action could send first and throw
        // afterwards.
        QVERIFY(m_office->server().requests().isEmpty());
    }
};

// Network and timers need an event loop but no display, so the application is created without a
// GUI.
QTEST_GUILESS_MAIN(TstPosActionsWire)
#include "tst_pos_actions_wire.moc"
