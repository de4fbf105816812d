// The sales terminal's changes of an open ticket against the test back office
// over HTTPS: for each call, what its outcome is when the server makes the
// change, refuses it, drops or blanks its answer after acting, or a gateway
// answers in its place; what the server did meanwhile; and that each change
// went out once.
#include "client/pos_close_attempt_store.h"
#include "client/pos_ticket_changes.h"
#include "foundation/xml_tree.h"
#include "platform/memory_preference_store.h"
#include "platform/memory_secure_store.h"
#include "support/back_office_actions.h"
#include "support/back_office_partial_close.h"
#include "support/backstop.h"
#include "support/manual_clock.h"
#include "support/signed_in_back_office.h"
#include "support/task_outcome.h"
#include "support/test_back_office_server.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using Status = PosTicketChangeOutcome::Status;
// Qt's test tables store their columns by metatype; this lets Status be one.
Q_DECLARE_METATYPE(Status)

namespace {

// The ticket sold in init and the calls that name a table both use this one, so they meet on the
// same open ticket.
const QString kTable = u"2"_s;
const QString kVat = u"501234567"_s;
const QString kRefusal = u"Recusado pelo servidor"_s;
// The user is told to refresh before repeating because the change may have been made although no
// answer confirmed it.
const QString kUnconfirmed =
    u"Bad state: Sem confirmação do Soap_Mob. Atualize o talão antes de repetir."_s;
const QString kNoCloseReply = u"Exception: ClosePOS sem resposta"_s;
// The partial close has a text of its own: its attempt is kept in a store, and only the same
// request under the same ComID may go again.
const QString kUncertain =
    u"Fecho pendente de confirmação. Consulte o histórico. Só é possível repetir o mesmo pedido, "
    u"com o mesmo ComID."_s;
// An nginx in front of the back office that cannot reach it.
const QString kGatewayPage =
    u"<html><head><title>502 Bad Gateway</title></head><body><center><h1>502 Bad Gateway</h1>"
    u"</center><hr><center>nginx</center></body></html>"_s;

// Both VAT calls use one server action and differ only in how the reply is judged. A name not
// listed here counts as the close, as it does in start and made.
QString routeOf(const QString& call) {
    if (call == u"line") {
        return u"Mob:POS.Insert"_s;
    }
    if (call == u"vatNumber" || call == u"vatCheck") {
        return u"Mob:Pos.Vat"_s;
    }
    if (call == u"clearPayments") {
        return u"Mob:POS.Payment.Clear"_s;
    }
    if (call == u"addPayment") {
        return u"Mob:POS.Payment.Add"_s;
    }
    return u"Mob:POS.Close"_s;
}

// What the XML reader says of the page, as a reply that cannot be read fails.
QString parserErrorOf(const QString& text) {
    // The expected text is taken from the parser itself, so the rows follow its wording. The page
    // fails to parse because its hr element is never closed.
    try {
        XmlDocument::parse(text, XmlDocument::BlankText::KeepInLeaves);
    } catch (const XmlParseError& error) {
        return error.userText();
    }
    // If the page ever parsed, this text would become the expected error and the gateway rows
    // would fail.
    return u"(parsed)"_s;
}

// The confirmed writes quote the reply whole in their error, so the rows need the exact body the
// server sends for the refusal.
QString faultBody() {
    return QString::fromUtf8(ScriptedReply::fault(kRefusal).body);
}

// Matches the single coffee sold in init, with its whole quantity, so this partial close takes
// everything on the ticket.
PosPartialCloseLine oneCoffee() {
    PosPartialCloseLine line;
    line.numeroLinha = u"1"_s;
    line.numeroLinhaDocumento = u"1"_s;
    line.referencia = u"CAFE"_s;
    line.quantidadeEscolhida = 1;
    return line;
}

}  // namespace

// Each row gets a new office, server and ticket. A call goes through m_changes to the test server
// over HTTPS, the server changes its world, and the test then reads two things: the outcome the
// caller got and what the world now holds. The two can differ, since an answer may be lost after
// the change was made.
class TstPosTicketChanges : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;
    // The scoped clock below refers to this one, so this one has to be created first and destroyed
    // last.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ScopedClock> m_scopedClock;
    // The number of the ticket sold in init; a new one is taken for every row.
    QString m_ticket;
    const PosTicketChanges m_changes;

    // The server lives inside the office, so this and world() work only between init and cleanup.
    TestBackOfficeServer& server() { return m_office->server(); }
    BackOfficeWorld& world() { return server().world(); }
    GlobalData session() const { return m_office->session(); }

    // Looks the ticket up afresh on each call, because the pointer leads into a list that a
    // request may change. It is null when the number is not there, which is why made tests it
    // first.
    const BackOfficeWorld::Ticket* ticket() {
        for (const BackOfficeWorld::Ticket& ticket : world().tickets) {
            if (ticket.number == m_ticket) {
                return &ticket;
            }
        }
        return nullptr;
    }

    // The world keeps the lines of all tickets in one list, so they are counted by ticket number.
    int linesOfTheTicket() {
        int lines = 0;
        for (const BackOfficeWorld::Line& line : world().lines) {
            lines += line.ticket == m_ticket ? 1 : 0;
        }
        return lines;
    }

    // Starts the named call and hands its task on without waiting. The caller can await it at
    // once, as outcomes does.
    QCoro::Task<PosTicketChangeOutcome> start(const QString& call) {
        const PosTicketChanges& changes = m_changes;
        if (call == u"line") {
            return changes.line(session(), PosLineChange{.command = u"I"_s,
                                                         .table = kTable,
                                                         .quantity = 1,
                                                         .reference = u"TOSTA"_s,
                                                         .version = u"1.0"_s});
        }
        if (call == u"vatNumber") {
            return changes.vatNumber(session(), kTable, kVat);
        }
        if (call == u"vatCheck") {
            return changes.vatCheck(session(), kTable, kVat);
        }
        if (call == u"clearPayments") {
            return changes.clearPayments(session(), m_ticket);
        }
        if (call == u"addPayment") {
            // The name given here, Visa, comes back in the error text that the rows for addPayment
            // expect.
            return changes.addPayment(session(), {u"V"_s, u"Visa"_s, u"0.80"_s}, m_ticket);
        }
        // The amount is the full price of the coffee sold in init.
        return changes.close(session(), PosDocumentClose{.ticket = m_ticket,
                                                         .docType = u"FS"_s,
                                                         .series = u"A"_s,
                                                         .paymentType = u"N"_s,
                                                         .amount = u"0.80"_s});
    }

    // Whether the server carried the call's change out.
    bool made(const QString& call) {
        if (call == u"line") {
            // One line comes from init, so a second means that the new one was added.
            return linesOfTheTicket() == 2;
        }
        if (call == u"vatNumber" || call == u"vatCheck") {
            return ticket() && ticket()->vatNumber == kVat;
        }
        if (call == u"clearPayments") {
            // Init leaves one payment on the ticket. None left shows the clearing, and two show
            // the adding.
            return ticket() && ticket()->payments.isEmpty();
        }
        if (call == u"addPayment") {
            return ticket() && ticket()->payments.size() == 2;
        }
        // A closed ticket stays in the world's list with a flag set, so it can still be found
        // here.
        return ticket() && ticket()->closed;
    }

  private slots:
    void init() {
        // The manual clock is in place before the office is built, so nothing set up below starts
        // on real time.
        m_clock = std::make_unique<ManualClock>();
        m_scopedClock = std::make_unique<ScopedClock>(*m_clock);
        m_office = std::make_unique<SignedInBackOffice>();
        BackOfficeActions::openSampleShop(server());
        QVERIFY(server().start());
        // The sale is written straight into the world and sends no request. The later count of one
        // request per route depends on that.
        m_ticket = BackOfficeActions::sellAsAnotherTerminal(world(), kTable,
                                                            {.reference = u"CAFE"_s,
                                                             .description = u"Café"_s,
                                                             .quantity = u"1"_s,
                                                             .unitPrice = u"0.80"_s});
        for (BackOfficeWorld::Ticket& ticket : world().tickets) {
            if (ticket.number == m_ticket) {
                // The payment covers the full price and gives clearPayments something to remove.
                ticket.payments = {{u"N"_s, u"Numerário"_s, u"0.80"_s}};
            }
        }
    }
    void cleanup() {
        // Taken down in the reverse order of init: the office first, while its clock still stands,
        // then the scope, then the clock the scope refers to.
        m_office.reset();
        m_scopedClock.reset();
        m_clock.reset();
    }

    void outcomes_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QString>("error");
        // Tells what the server did, apart from what the caller could learn. A dropped answer has
        // status unknown and yet made is true.
        QTest::addColumn<bool>("made");

        const QString parser = parserErrorOf(kGatewayPage);
        // Both calls are judged as a ticket change, so their rows share one set of texts.
        for (const char* call : {"line", "vatNumber"}) {
            // Fills in the row's name and its first two columns, then returns the row so that each
            // line below can stream the other four into it.
            const auto row = [call](const char* answer) -> QTestData& {
                return QTest::newRow(qPrintable(
                           u"%1, %2"_s.arg(QLatin1StringView(call), QLatin1StringView(answer))))
                       << QString::fromLatin1(call) << QString::fromLatin1(answer);
            };
            row("made") << Status::done << false << QString() << true;
            row("refused") << Status::refused << false
                           << u"Bad state: O Soap_Mob devolveu um erro."_s << false;
            // A dropped answer and a blank one count alike as lost: the change was made, but the
            // caller cannot know it.
            row("dropped after acting") << Status::unknown << true << kUnconfirmed << true;
            row("blank after acting") << Status::unknown << true << kUnconfirmed << true;
            // The page is an answer, so nothing was lost, but it tells nothing about the change.
            // The status is therefore unknown with lost false, and the error is the parser's.
            row("a gateway's page") << Status::unknown << false << parser << false;
        }
        // These three quote the reply in their error: first the sentence given here, then the
        // reply as it came. Each sentence ends in a space for that reason.
        const QList<std::pair<const char*, QString>> confirmed = {
            {"vatCheck", u"Pos.Vat retornou erro: "_s},
            {"clearPayments", u"Não foi possível limpar os pagamentos do talão. "_s},
            {"addPayment", u"Não foi possível adicionar o pagamento Visa. "_s}};
        for (const auto& [call, what] : confirmed) {
            const auto row = [call](const char* answer) -> QTestData& {
                return QTest::newRow(qPrintable(
                           u"%1, %2"_s.arg(QLatin1StringView(call), QLatin1StringView(answer))))
                       << QString::fromLatin1(call) << QString::fromLatin1(answer);
            };
            // Only the VAT check has words for a missing reply. The two payment calls end after
            // their sentence, with nothing behind it.
            const QString unanswered =
                QLatin1StringView(call) == "vatCheck" ? u"sem resposta"_s : QString();
            row("made") << Status::done << false << QString() << true;
            row("refused") << Status::refused << false << u"Exception: "_s + what + faultBody()
                           << false;
            row("dropped after acting")
                << Status::unknown << true << u"Exception: "_s + what + unanswered << true;
            // The blank reply counts as lost but is still quoted, so the text ends in the two
            // spaces the server sent.
            row("blank after acting")
                << Status::unknown << true << u"Exception: "_s + what + u"  "_s << true;
            row("a gateway's page")
                << Status::unknown << false << u"Exception: "_s + what + kGatewayPage << false;
        }
        // The close never quotes the reply. Its three unconfirmed cases show one text, and only
        // lost tells the gateway's page from the other two.
        QTest::newRow("close, made")
            << u"close"_s << u"made"_s << Status::done << false << QString() << true;
        QTest::newRow("close, refused")
            << u"close"_s << u"refused"_s << Status::refused << false
            << u"Exception: Erro do servidor ao fechar o documento."_s << false;
        QTest::newRow("close, dropped after acting")
            << u"close"_s << u"dropped after acting"_s << Status::unknown << true << kNoCloseReply
            << true;
        QTest::newRow("close, blank after acting")
            << u"close"_s << u"blank after acting"_s << Status::unknown << true << kNoCloseReply
            << true;
        QTest::newRow("close, a gateway's page")
            << u"close"_s << u"a gateway's page"_s << Status::unknown << false << kNoCloseReply
            << false;
    }
    void outcomes() {
        QFETCH(QString, call);
        QFETCH(QString, answer);
        QFETCH(bool, made);
        const QString route = routeOf(call);
        // A reply put in with enqueue takes the place of the server's action, so nothing changes
        // in the world. With enqueueAfterActing the server acts first and then answers as told.
        // The answer "made" queues nothing and leaves the server to its normal work.
        if (answer == u"refused") {
            server().enqueue(ScriptedReply::fault(kRefusal), route);
        } else if (answer == u"dropped after acting") {
            server().enqueueAfterActing(ScriptedReply::closeConnection(), route);
        } else if (answer == u"blank after acting") {
            server().enqueueAfterActing(ScriptedReply::text(u"  "_s), route);
        } else if (answer == u"a gateway's page") {
            server().enqueue(ScriptedReply::bytes(kGatewayPage.toUtf8(), "text/html", 502), route);
        }
        const TaskOutcome<PosTicketChangeOutcome> sent = awaitOutcome(start(call));
        // A refusal, a lost answer and even a 502 page come back as an outcome; none of these
        // calls raises.
        QCOMPARE(sent.error, QString());
        QVERIFY(sent.value);
        QTEST(sent.value->status, "status");
        QTEST(sent.value->lost, "lost");
        QTEST(sent.value->userText(), "error");
        // None of the calls in this table names an issued document; partialClose tests the one
        // that does.
        QCOMPARE(sent.value->issuedTicket, std::nullopt);
        // An unknown result must not be sent again by itself: had the server already acted, a
        // repeat could add a second line or payment.
        QCOMPARE(server().requestsOn(route).size(), 1);
        // The fetched column hides the method of the same name, so the method is called through
        // this.
        QCOMPARE(this->made(call), made);
    }

    // A VAT check the server leaves unanswered is given up at its limit, on
    // the manual clock, as lost.
    void vatCheckGivesUpAtItsLimit() {
        // The server records the VAT number and then never answers, so only the time limit can end
        // the call.
        server().enqueueAfterActing(ScriptedReply::silence(), u"Mob:Pos.Vat"_s);
        QCoro::Task<PosTicketChangeOutcome> checking = m_changes.vatCheck(session(), kTable, kVat);
        // The request must have arrived before the clock moves, so that the time added below falls
        // in the wait for the answer.
        POS_TRY_COMPARE(server().requestsOn(u"Mob:Pos.Vat"_s).size(), 1);
        // Stops at 14.999 seconds, the last moment before the limit; the further millisecond below
        // brings it to exactly 15.
        m_clock->advance(15s - 1ms);
        // What the limit would have resumed has been posted by now.
        QCoreApplication::sendPostedEvents();
        QVERIFY(!checking.isReady());
        m_clock->advance(1ms);
        POS_TRY_VERIFY(checking.isReady());
        const TaskOutcome<PosTicketChangeOutcome> checked = awaitOutcome(std::move(checking));
        QVERIFY(checked.value);
        QCOMPARE(checked.value->status, Status::unknown);
        QVERIFY(checked.value->lost);
        // The limit has its own text, which differs from the "sem resposta" of a dropped
        // connection, though both count as lost.
        QCOMPARE(checked.value->userText(),
                 u"Exception: Tempo esgotado: Pos.Vat não respondeu em 15 segundos."_s);
        QCOMPARE(server().requestsOn(u"Mob:Pos.Vat"_s).size(), 1);
    }

    void partialClose_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QString>("error");
        // Counts the partial closes the world recorded. It is 1 in each row, since every answer
        // here is sent after the server has acted.
        QTest::addColumn<int>("executions");
        QTest::newRow("made") << u"made"_s << Status::done << false << QString() << 1;
        // The server did close, but a word of failure in its reply makes the status refused. The
        // caller still gets the issued document, so refused does not mean here that nothing
        // happened.
        QTest::newRow("acknowledged with a word of failure")
            << u"warned"_s << Status::refused << false
            << u"Exception: Erro do servidor ao fechar o documento."_s << 1;
        QTest::newRow("dropped after acting")
            << u"dropped after acting"_s << Status::unknown << true << kUncertain << 1;
        QTest::newRow("blank after acting")
            << u"blank after acting"_s << Status::unknown << true << kUncertain << 1;
    }
    void partialClose() {
        QFETCH(QString, answer);
        QFETCH(bool, lost);
        QFETCH(int, executions);
        const QString route = u"Mob:POS.PartialClose"_s;
        if (answer == u"warned") {
            // Lets the normal handler do the close and write its reply, then adds an element
            // holding the word "Exception". The reply still passes the acknowledgement check, and
            // only the search for words of failure objects.
            server().setHandler(route, [](const RecordedRequest& request, BackOfficeWorld& world) {
                ScriptedReply reply = BackOfficePartialClose::answer(request, world);
                reply.body.replace("</Table>", "<Aviso>Exception ignorada</Aviso></Table>");
                return reply;
            });
        } else if (answer == u"dropped after acting") {
            server().enqueueAfterActing(ScriptedReply::closeConnection(), route);
        } else if (answer == u"blank after acting") {
            server().enqueueAfterActing(ScriptedReply::text(u"  "_s), route);
        }
        // Kept in a variable of its own so that the stored values can be counted after the call.
        const auto secrets = std::make_shared<MemorySecureStore>();
        const PosCloseAttemptStore store(secrets,
                                         ConfigService(std::make_shared<MemoryPreferenceStore>()));
        const TaskOutcome<PosTicketChangeOutcome> sent = awaitOutcome(
            m_changes.partialClose(session(), u"classic-partial|"_s + m_ticket,
                                   PosPartialCloseContract::Document{.ticket = m_ticket,
                                                                     .table = kTable,
                                                                     .docType = u"FS"_s,
                                                                     .series = u"A"_s,
                                                                     .paymentType = u"N"_s,
                                                                     .amount = u"0.80"_s,
                                                                     .lines = {oneCoffee()}},
                                   store));
        QCOMPARE(sent.error, QString());
        QVERIFY(sent.value);
        QTEST(sent.value->status, "status");
        QCOMPARE(sent.value->lost, lost);
        QTEST(sent.value->userText(), "error");
        // The size is a qsizetype and the column an int; QCOMPARE wants both sides of one type.
        QCOMPARE(int(world().partialCloses.size()), executions);
        // The issued document is named whenever the server's acknowledgement
        // came; a lost one keeps its record for the same request to go again.
        QCOMPARE(sent.value->issuedTicket,
                 lost ? std::nullopt : std::optional(world().partialCloses.first().issuedTicket));
        QCOMPARE(server().requestsOn(route).size(), 1);
        // One value is in the secure store after every row, acknowledged or lost, so the count
        // alone does not tell a settled attempt from an open one.
        QCOMPARE(secrets->values().size(), 1);
    }

    // What the acknowledgement check refuses, and the store's refusals,
    // raise their own errors, as the partial close's contract has them.
    void partialCloseRefusalsRaise() {
        // The fault replaces the server's action, so the refusal comes before anything is closed.
        server().enqueue(ScriptedReply::fault(kRefusal), u"Mob:POS.PartialClose"_s);
        // A new, empty store, so no earlier attempt can influence this one.
        const PosCloseAttemptStore store(std::make_shared<MemorySecureStore>(),
                                         ConfigService(std::make_shared<MemoryPreferenceStore>()));
        const TaskOutcome<PosTicketChangeOutcome> sent = awaitOutcome(
            m_changes.partialClose(session(), u"classic-partial|"_s + m_ticket,
                                   PosPartialCloseContract::Document{.ticket = m_ticket,
                                                                     .table = kTable,
                                                                     .docType = u"FS"_s,
                                                                     .series = u"A"_s,
                                                                     .paymentType = u"N"_s,
                                                                     .amount = u"0.80"_s,
                                                                     .lines = {oneCoffee()}},
                                   store));
        // Unlike the refusals in outcomes, this one reaches the caller as a raised error, which
        // awaitOutcome puts in error. A caller of partialClose has to handle both ways of failing.
        QCOMPARE(sent.error, u"FormatException: POS.PartialClose sem Status=OK."_s);
        QVERIFY(world().partialCloses.isEmpty());
    }
};

// The server, the network and the awaited tasks need an event loop but no window, so the main
// without a GUI is enough.
QTEST_GUILESS_MAIN(TstPosTicketChanges)
#include "tst_pos_ticket_changes.moc"
