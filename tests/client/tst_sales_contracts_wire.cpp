// The temporary-entry and command contracts over real HTTPS against the test
// back office: what reaches the server, the one resend of an unanswered
// request, and an entry built up, read back and committed.
#include "client/pos_command_service.h"
#include "client/pos_temporary_service.h"
#include "foundation/pos_exception.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/manual_clock.h"
#include "support/signed_in_back_office.h"
#include "support/task_outcome.h"
#include "support/test_back_office_server.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// A route is the SOAP operation and the Action inside it, joined by a colon. The same string
// selects which request a scripted reply or a held answer applies to, and which recorded requests
// a test gets back.
const QString kEntryRoute = QStringLiteral("Mob:POS.Entry");
const QString kCommandRoute = QStringLiteral("Mob:POS.Command");

// Turns each line into one string such as "CAFEx2", in the order received, so that a single
// comparison checks references, quantities and order together.
QStringList referencesAndQuantities(const QList<LinhaPos>& lines) {
    QStringList out;
    for (const LinhaPos& line : lines) {
        out.append(line.referencia + u'x' + line.quantidade);
    }
    return out;
}

}  // namespace

// QTest::addColumn and QFETCH carry their values in a QVariant, which needs the type declared to
// Qt's meta-type system. The macro specialises a Qt template, so it has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(ScriptedReply)

class TstSalesContractsWire : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;

    // Asks the current office each time, so it can be used between init() and cleanup() and not
    // outside them.
    GlobalData session() const { return m_office->session(); }

    // Returns a list by value: a test that waits for a further request has to call this again,
    // since a list it has kept does not grow.
    QList<RecordedRequest> requestsOn(const QString& route) const {
        return m_office->server().requestsOn(route);
    }

    // Fixes table 007, position 01 and "0" for price and discount, so that a test states only what
    // it varies. It waits for the end of the call, so tests that move a ManualClock themselves
    // start the service through startTask instead.
    TaskOutcome<PosTemporaryResult> insert(const QString& command, const QString& reference,
                                           int quantity, std::chrono::milliseconds timeout = 25s) {
        return awaitOutcome(PosTemporaryService::insertTemporary(
            command, session(), QStringLiteral("007"), QStringLiteral("01"), quantity, reference,
            QStringLiteral("0"), QStringLiteral("0"), timeout));
    }

  private slots:
    // Qt Test runs this before each test function and each data row, so every case starts with its
    // own server and no requests recorded. If the server does not start, the failed QVERIFY here
    // keeps the test function from running.
    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        BackOfficeActions::openSampleShop(m_office->server());
        QVERIFY(m_office->server().start());
    }
    // Runs after a failed test too, so held answers and unused scripted replies go away with their
    // office and cannot reach the next case.
    void cleanup() { m_office.reset(); }

    // The server carries the first request out but answers too late: the
    // client sends the very same request again, the server recognises it by
    // its RequestId, and the line is in the entry once.
    void unansweredEntryIsSentOnceMoreUnchanged() {
        // The clock is declared before the ScopedClock made from it, so it is destroyed after it.
        // From here on time-outs pass when the test calls advance(), not with real time.
        ManualClock clock;
        ScopedClock scoped(clock);
        TestBackOfficeServer& server = m_office->server();
        // Only the next answer on this route is held. The resend is therefore answered at once,
        // which is what lets the call succeed.
        server.holdNext(kEntryRoute);
        // The call is started and left running. Waiting for its outcome here would block, because
        // its time-out needs the advance() further down.
        const auto outcome = startTask(PosTemporaryService::insertTemporary(
            QStringLiteral("I"), session(), QStringLiteral("007"), QStringLiteral("01"), 2,
            QStringLiteral("CAFE"), QStringLiteral("0"), QStringLiteral("0"), 1500ms));
        // Time may move only after the server has the request. Advancing sooner could end the
        // first try before it arrived, and the counts below would no longer describe a late
        // answer.
        POS_TRY_COMPARE(server.heldCount(), 1);
        clock.advance(1500ms);
        POS_TRY_VERIFY(outcome->done);
        QCOMPARE(outcome->error, QString());
        // The quantity is 2 and not 4, although the server received the request twice.
        QCOMPARE(referencesAndQuantities(outcome->value->lines()), QStringList{"CAFEx2"});

        const QList<RecordedRequest> sent = requestsOn(kEntryRoute);
        QCOMPARE(sent.size(), 2);
        // The whole body is compared, so anything made afresh for the second send, such as a new
        // id, would show here.
        QCOMPARE(sent[1].body, sent[0].body);
        // The RequestId element repeats the ComId of the envelope. With both sends carrying that
        // one id, the server can tell a resend from a second order.
        QCOMPARE(sent[0].element(u"RequestId"), sent[0].comId);
        QCOMPARE(sent[1].comId, sent[0].comId);
        QCOMPARE(server.world().entryLines.size(), 1);
        // The two arrivals are counted against one remembered contract answer, while the world
        // above holds one entry line.
        QCOMPARE(server.world().contractAnswers.first().received, 2);
        // One answer has gone out, the one to the resend; the answer to the first request is still
        // held.
        QCOMPARE(server.answersSent(), 1);

        // The first request was aborted at its time-out: once the server has
        // seen its connection close, the late answer finds no connection, and
        // nothing is sent a third time.
        POS_TRY_VERIFY(server.openConnections() <= 1);
        // A true result shows that an answer was still being held up to this point, so the checks
        // below really are about a late one.
        QVERIFY(server.releaseOne());
        // Gives anything the release may have set off, a written answer or a further send, the
        // chance to happen before it is counted.
        runQueuedEvents();
        QCOMPARE(server.answersSent(), 1);
        QCOMPARE(requestsOn(kEntryRoute).size(), 2);
    }

    // Both tries run into silence, so the call has to end by itself after two time-outs of 1500
    // ms, with the message for a missing confirmation.
    void neverAnsweredEntryIsRefusedAfterTwoSends() {
        m_office->server().enqueue(ScriptedReply::silence(), kEntryRoute);
        m_office->server().enqueue(ScriptedReply::silence(), kEntryRoute);
        // Serves as a tripwire: a third send would be answered by this fault, and the call would
        // then end with the error for a fault instead of the expected one.
        m_office->server().enqueue(ScriptedReply::fault(QStringLiteral("third")), kEntryRoute);

        ManualClock clock;
        ScopedClock scoped(clock);
        const auto outcome = startTask(PosTemporaryService::insertTemporary(
            QStringLiteral("I"), session(), QStringLiteral("007"), QStringLiteral("01"), 1,
            QStringLiteral("CAFE"), QStringLiteral("0"), QStringLiteral("0"), 1500ms));
        POS_TRY_COMPARE(requestsOn(kEntryRoute).size(), 1);
        // Each advance uses up one full time-out. The wait for the second request in between
        // matters, because the second time-out cannot be used up before the second send exists.
        clock.advance(1500ms);
        POS_TRY_COMPARE(requestsOn(kEntryRoute).size(), 2);
        clock.advance(1500ms);
        POS_TRY_VERIFY(outcome->done);
        QCOMPARE(outcome->error,
                 QStringLiteral("FormatException: Sem confirmação da entrada pelo servidor."));
        QCOMPARE(requestsOn(kEntryRoute).size(), 2);
    }

    // An answer of whatever kind ends the call, even a fault or a blank one. The blank row gives
    // the same message as two unanswered sends, so it is the number of requests that tells the two
    // cases apart.
    void answeredRequestIsNotSentAgain_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("fault with an error status")
            << ScriptedReply::fault(QStringLiteral("Mesa fechada."))
            << QStringLiteral("FormatException: O Soap_Mob devolveu um erro na entrada.");
        QTest::newRow("blank with status 200")
            << ScriptedReply::text(QString())
            << QStringLiteral("FormatException: Sem confirmação da entrada pelo servidor.");
        // This reply is a fault like the first row, yet it comes out under the session's own
        // message: the expiry is recognised before the entry's general fault error applies.
        QTest::newRow("expired session")
            << ScriptedReply::fault(QStringLiteral("POS_SESSION_EXPIRED"))
            << QStringLiteral("A sessão terminou. Volte a entrar.");
    }
    void answeredRequestIsNotSentAgain() {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, error);
        m_office->server().enqueue(reply, kEntryRoute);
        QCOMPARE(insert(QStringLiteral("I"), QStringLiteral("CAFE"), 1).error, error);
        QCOMPARE(requestsOn(kEntryRoute).size(), 1);
    }

    // A quantity of 0 is refused for command I, and "-1" is refused as a table because the sign is
    // not a digit. Both fail inside the client, so the server's complete list of requests stays
    // empty.
    void inputThatCannotBeSentSendsNothing() {
        QCOMPARE(insert(QStringLiteral("I"), QStringLiteral("CAFE"), 0).error,
                 QStringLiteral("Invalid argument(s) (quantity): A quantidade deve estar entre 1 "
                                "e 999999: 0."));
        QCOMPARE(awaitOutcome(PosTemporaryService::readTemporary(session(), QStringLiteral("-1"),
                                                                 QStringLiteral("01")))
                     .error,
                 QStringLiteral("FormatException: Mesa/comanda deve ter até 6 dígitos numéricos."));
        QVERIFY(m_office->server().requests().isEmpty());
    }

    // Follows one entry through its life. Two inserts give CAFE 2 and AGUA 1, with the blanks
    // around AGUA dropped; command E with quantity 1 brings CAFE from 2 to 1 and leaves it in
    // first place. The entry is then read, committed and found empty.
    void entryIsBuiltReadAndCommitted() {
        QCOMPARE(insert(QStringLiteral("I"), QStringLiteral("CAFE"), 2).error, QString());
        QCOMPARE(insert(QStringLiteral("I"), QStringLiteral(" AGUA "), 1).error, QString());
        QCOMPARE(referencesAndQuantities(
                     insert(QStringLiteral("E"), QStringLiteral("CAFE"), 1).value->lines()),
                 QStringList({"CAFEx1", "AGUAx1"}));

        // The elements are compared as an ordered list, so their order is part of the contract.
        // Table "007" goes out as "7" and quantity 2 as "2.000"; the RequestId differs from run to
        // run and is checked against the request's own ComId.
        const RecordedRequest first = requestsOn(kEntryRoute).first();
        QCOMPARE(first.elements, (QList<std::pair<QString, QString>>{{"Action", "POS.Entry"},
                                                                     {"Version", "1.0"},
                                                                     {"Query", "Insert"},
                                                                     {"Empresa", "01"},
                                                                     {"User", "ana"},
                                                                     {"Table", "7"},
                                                                     {"Command", "I"},
                                                                     {"Reference", "CAFE"},
                                                                     {"Quantity", "2.000"},
                                                                     {"Price", "0"},
                                                                     {"Discount", "0"},
                                                                     {"Position", "01"},
                                                                     {"RequestId", first.comId}}));

        // The read asks for table "7" and finds what was inserted under "007", since both
        // spellings go out as the same number.
        const TaskOutcome<PosTemporaryResult> read =
            awaitOutcome(PosTemporaryService::readTemporary(session(), QStringLiteral("7"),
                                                            QStringLiteral("01")));
        QCOMPARE(read.value->operation(), QStringLiteral("Read"));
        QCOMPARE(referencesAndQuantities(read.value->lines()), QStringList({"CAFEx1", "AGUAx1"}));

        // The commit answers with the lines it has committed, so the caller needs no further read
        // to know them.
        const TaskOutcome<PosTemporaryResult> commit =
            awaitOutcome(PosTemporaryService::commitTemporary(session(), QStringLiteral("7"),
                                                              QStringLiteral("01")));
        QCOMPARE(commit.error, QString());
        QCOMPARE(commit.value->operation(), QStringLiteral("Commit"));
        QCOMPARE(referencesAndQuantities(commit.value->lines()), QStringList({"CAFEx1", "AGUAx1"}));
        // After the commit the two lines are in the world's lines, which are kept apart from the
        // entryLines of an open entry.
        QCOMPARE(m_office->server().world().lines.size(), 2);
        QCOMPARE(m_office->server().world().tickets.first().table, QStringLiteral("7"));

        // Reading again after the commit still gives a result, but one with no lines.
        QVERIFY(awaitOutcome(PosTemporaryService::readTemporary(session(), QStringLiteral("7"),
                                                                QStringLiteral("01")))
                    .value->lines()
                    .isEmpty());
    }

    // With command R an empty reference and a quantity of 0 are accepted, although 0 is refused
    // for command I. The zero is sent explicitly as "0.000", not left out.
    void removingEveryLineSendsQuantityZero() {
        QCOMPARE(insert(QStringLiteral("I"), QStringLiteral("CAFE"), 3).error, QString());
        const TaskOutcome<PosTemporaryResult> removed = insert(QStringLiteral("R"), QString(), 0);
        QCOMPARE(removed.error, QString());
        QVERIFY(removed.value->lines().isEmpty());
        QCOMPARE(requestsOn(kEntryRoute).last().element(u"Quantity"), QStringLiteral("0.000"));
    }

    // The number "012" is sent as "12". Blanks around the name and the phone are cut, while those
    // inside "912 345 678" stay.
    void commandIsRegisteredAndReadBack() {
        const TaskOutcome<PosCommandRegistration> registered =
            awaitOutcome(PosCommandService::registerCommand(session(), QStringLiteral("012"),
                                                            QStringLiteral(" Rui & Sá "),
                                                            QStringLiteral(" 912 345 678 ")));
        QCOMPARE(registered.error, QString());
        QCOMPARE(*registered.value, PosCommandRegistration({"Rui & Sá", "912 345 678"}));

        const RecordedRequest sent = requestsOn(kCommandRoute).first();
        QCOMPARE(sent.elements, (QList<std::pair<QString, QString>>{{"Action", "POS.Command"},
                                                                    {"Version", "1.0"},
                                                                    {"Query", "Register"},
                                                                    {"Table", "12"},
                                                                    {"Name", "Rui & Sá"},
                                                                    {"Phone", "912 345 678"},
                                                                    {"RequestId", sent.comId}}));
        // The elements compared above are already decoded, so the escaping of the ampersand can be
        // seen only in the raw body.
        QVERIFY(sent.body.contains("<Name>Rui &amp; Sá</Name>"));

        const TaskOutcome<PosCommandRegistration> read =
            awaitOutcome(PosCommandService::read(session(), QStringLiteral("12")));
        QCOMPARE(read.error, QString());
        QCOMPARE(*read.value, PosCommandRegistration({"Rui & Sá", "912 345 678"}));
        // The last request on the route is now the read, which must not carry a name. A null and
        // an empty QString compare equal here.
        QCOMPARE(requestsOn(kCommandRoute).last().element(u"Name"), QString());
    }

    void commandTextsAreLimitedToFiftyCharacters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("sent");
        // One character, but two UTF-16 units: fifty of them make a QString of size 100. The row
        // below passes only if the limit counts characters and not units.
        const QString clef = QStringLiteral("\U0001D11E");
        QTest::newRow("name of 50") << QString(50, u'a') << QString() << true;
        // The string has 52 characters with its blanks and 50 without them, so the limit applies
        // to the trimmed text.
        QTest::newRow("name of 50 and blanks around")
            << " " + QString(50, u'a') + " " << QString() << true;
        QTest::newRow("50 characters outside the basic plane")
            << clef.repeated(50) << QString() << true;
        QTest::newRow("name of 51") << QString(51, u'a') << QString() << false;
        QTest::newRow("phone of 51") << QStringLiteral("Ana") << QString(51, u'9') << false;
    }
    // The number "bad" makes every row fail without a send, and the error shows how far the checks
    // got: the message about the number means that the texts had passed.
    void commandTextsAreLimitedToFiftyCharacters() {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(bool, sent);
        const TaskOutcome<PosCommandRegistration> outcome = awaitOutcome(
            PosCommandService::registerCommand(session(), QStringLiteral("bad"), name, phone));
        // The texts are checked before the number.
        QCOMPARE(
            outcome.error,
            sent ? QStringLiteral("FormatException: Mesa/comanda deve ter até 6 dígitos numéricos.")
                 : QStringLiteral("FormatException: Nome e telefone permitem até 50 caracteres."));
        QVERIFY(m_office->server().requests().isEmpty());
        // Texts that were accepted are sent once more with a valid number, to show that the server
        // takes them as well.
        if (sent) {
            QCOMPARE(awaitOutcome(PosCommandService::registerCommand(session(), QStringLiteral("5"),
                                                                     name, phone))
                         .error,
                     QString());
            QCOMPARE(requestsOn(kCommandRoute).size(), 1);
        }
    }

    // The resend rule of entries holds for commands too: the same body goes out twice, and the
    // server ends up with one ticket.
    void unansweredCommandIsSentOnceMore() {
        ManualClock clock;
        ScopedClock scoped(clock);
        m_office->server().holdNext(kCommandRoute);
        const auto outcome = startTask(PosCommandService::registerCommand(
            session(), QStringLiteral("8"), QStringLiteral("Ana"), QString(), 1500ms));
        POS_TRY_COMPARE(m_office->server().heldCount(), 1);
        clock.advance(1500ms);
        POS_TRY_VERIFY(outcome->done);
        QCOMPARE(outcome->error, QString());
        const QList<RecordedRequest> sent = requestsOn(kCommandRoute);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].body, sent[0].body);
        QCOMPARE(m_office->server().world().tickets.size(), 1);
    }
};

// Supplies main() with a QCoreApplication, so the tests have an event loop for the network but
// need no display.
QTEST_GUILESS_MAIN(TstSalesContractsWire)
#include "tst_sales_contracts_wire.moc"
