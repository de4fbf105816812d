// The close-attempt store against the test back office, which carries a
// partial close out once per ComId and counts the executions: lost and held
// replies, repeated and different requests, double taps and restarts.
#include "client/pos_close_attempt_store.h"
#include "client/pos_close_uncertain_exception.h"
#include "client/pos_partial_close_contract.h"
#include "client/pos_request.h"
#include "client/pos_service.h"
#include "foundation/pos_exception.h"
#include "platform/keychain_secure_store.h"
#include "platform/memory_preference_store.h"
#include "platform/memory_secure_store.h"
#include "support/back_office_partial_close.h"
#include "support/back_office_world.h"
#include "support/signed_in_back_office.h"
#include "support/task_outcome.h"
#include "support/test_back_office_server.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The server's handlers are set under this name, so each test replaces the same one.
const QString kRoute = QStringLiteral("Mob:POS.PartialClose");
const QString kTicket = QStringLiteral("1001");
// The same text goes with selection "A" and with "B". What tells the two requests apart is
// therefore the envelope, not this text.
const QString kAttemptText = QStringLiteral("classic-partial|1001;1:CAFE:2;2:TOSTA:1");
// Compared letter by letter with the text the user would see, so a change of wording in the client
// has to be repeated here.
const QString kUncertain = QStringLiteral(
    "Fecho pendente de confirmação. Consulte o histórico. Só é possível repetir o mesmo pedido, "
    "com o mesmo ComID.");

// The end of one close as a plain value. An empty error means that nothing was thrown; after an
// exception ack stays empty.
struct Outcome {
    std::optional<PosPartialCloseAck> ack;
    QString error;
};

// Gives 64 lower-case hex digits. The tests use it to work out record keys and fingerprints on
// their own and compare them with what the store wrote.
QString sha256Hex(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

PosPartialCloseLine chosenLine(const QString& number, const QString& reference, double quantity) {
    PosPartialCloseLine line;
    line.numeroLinha = number;
    line.numeroLinhaDocumento = number;
    line.referencia = reference;
    line.quantidadeEscolhida = quantity;
    return line;
}

// "A": one coffee of the two; "B": the toast.
PosPartialCloseContract::Document closeOf(const QString& selection) {
    // Only the amount and the chosen line depend on the selection, and any text other than "A"
    // gives the toast. The table is "05" on purpose: the requests must carry "5", so tests that
    // build an envelope themselves have to set "5" first.
    PosPartialCloseContract::Document close;
    close.ticket = kTicket;
    close.table = QStringLiteral("05");
    close.docType = QStringLiteral("FS");
    close.series = QStringLiteral("A");
    close.paymentType = QStringLiteral("NU");
    if (selection == u"A") {
        close.amount = QStringLiteral("0,80");
        close.lines = {chosenLine(QStringLiteral("1"), QStringLiteral("CAFE"), 1)};
    } else {
        close.amount = QStringLiteral("3,50");
        close.lines = {chosenLine(QStringLiteral("2"), QStringLiteral("TOSTA"), 1)};
    }
    return close;
}

// Turns an exception into a value, so that a test can await a failing close and compare its text
// like any other result. The task is taken by value and so lives in this coroutine's frame until
// it has ended.
QCoro::Task<Outcome> settle(QCoro::Task<std::optional<PosPartialCloseAck>> closing) {
    Outcome outcome;
    try {
        outcome.ack = co_await closing;
    } catch (const std::exception& error) {
        outcome.error = userTextOf(error);
    }
    co_return outcome;
}

// The partial close as the service composes it, but waiting only `timeout`
// for the reply, so that a held reply runs out within the test.
QCoro::Task<std::optional<PosPartialCloseAck>> closeThroughStore(
    PosCloseAttemptStore store, GlobalData session, QString selection,
    std::chrono::milliseconds timeout) {
    PosPartialCloseContract::Document close = closeOf(selection);
    // Makes "5" of "05" before the envelope is built. Without this step the fingerprint would
    // differ from the one unusableRecordBlocksTheTicket works out with "5".
    close.table = PosService::_formatMesa(close.table);
    // The store chooses the ComId, a new one or the one on record, and tells it only through
    // buildEnvelope. The shared string brings it back here for parseAck, and outlives the move of
    // the attempt into the store.
    const auto lastComId = std::make_shared<QString>();
    const std::optional<QUrl> endpoint = PosService::_apiOverride(session);
    PosCloseAttemptStore::Attempt attempt{
        .session = session,
        .ticket = close.ticket,
        .attemptText = kAttemptText,
        .buildEnvelope =
            [session, close, lastComId](const QString& comId) {
                *lastComId = comId;
                return PosPartialCloseContract::buildSoapEnvelope(session, comId, close);
            },
        .newComId = &PosService::newComId,
        .accepts =
            [](const QString& reply, const QString& comId) {
                // A FormatException is the parser's way of saying no and becomes false; an
                // exception of another kind passes through to the store.
                try {
                    PosPartialCloseContract::parseAck(reply, comId);
                    return true;
                } catch (const FormatException&) {
                    return false;
                }
            },
        .transport =
            [endpoint, timeout](QString envelope) {
                // The only place where the shortened wait takes effect; the envelope is moved in
                // because it is not needed again here.
                PosRequest request{PosEnvelope::soapAction(u"Mob"), std::move(envelope), endpoint,
                                   timeout};
                return PosRequest::send(std::move(request));
            },
    };
    QCoro::Task<QString> sending = store.send(std::move(attempt));
    const QString reply = co_await sending;
    // Parsed for the acknowledgement itself this time, where accepts gave only a yes or no. The
    // ComId is the last one an envelope was built with.
    co_return PosPartialCloseContract::parseAck(reply, *lastComId);
}

// What the server does with the request of one step.
enum class Server {
    Answers,
    LosesReplyAfterExecuting,  // carries the close out, then drops the connection
    HoldsReplyAfterExecuting,  // carries the close out, then never answers
    Refuses,                   // a fault, nothing carried out
};

// What the client is expected to report, kept apart from what the server does: a server that
// answers can still go with Uncertain when the store holds the request back.
enum class Result { Ack, Uncertain, Refused };

// The rows fill this by position: selection, server, result, sent, restart, confirm. {"B",
// Answers, Ack, true, false, true} is thus a request that is sent, with no restart, after a
// confirmation. A field added in the middle would shift the meaning of the rows.
struct Step {
    QString selection;
    Server server = Server::Answers;
    Result result = Result::Ack;
    // Whether the step's request reached the server.
    bool sent = true;
    // A new store object first, as after a restart of the program.
    bool restart = false;
    // The ticket's attempt confirmed first.
    bool confirm = false;
};

// Refuses leaves the switch and gets the fault at the end. The two losing handlers differ only in
// what the client sees, a dropped connection or no reply at all.
TestBackOfficeServer::ActionHandler handlerFor(Server server) {
    switch (server) {
        case Server::Answers:
            return &BackOfficePartialClose::answer;
        case Server::LosesReplyAfterExecuting:
            return [](const RecordedRequest& request, BackOfficeWorld& world) {
                // Called for its effect on the world alone: the close is recorded as carried out,
                // with the reply that replyTo finds later, although that reply does not reach the
                // client.
                BackOfficePartialClose::answer(request, world);
                return ScriptedReply::closeConnection();
            };
        case Server::HoldsReplyAfterExecuting:
            return [](const RecordedRequest& request, BackOfficeWorld& world) {
                BackOfficePartialClose::answer(request, world);
                return ScriptedReply::silence();
            };
        case Server::Refuses:
            break;
    }
    return [](const RecordedRequest&, BackOfficeWorld&) {
        return ScriptedReply::fault(QStringLiteral("Quantidade inválida."));
    };
}

// Gives the exact text for each result; for Ack it is empty, which matches an Outcome without an
// exception.
QString expectedError(Result result) {
    switch (result) {
        case Result::Ack:
            return {};
        case Result::Uncertain:
            return kUncertain;
        case Result::Refused:
            break;
    }
    return QStringLiteral("FormatException: POS.PartialClose sem Status=OK.");
}

// Wraps a reply at hand in a task, as the transport of an attempt has to return one, so
// recordKeyAndContent needs no server.
QCoro::Task<std::optional<QString>> ready(QString reply) {
    co_return reply;
}

// Reads the attribute out of the envelope text. Without a match the result is an empty string,
// which the caller checks for.
QString comIdOf(const QString& envelope) {
    return QRegularExpression(QStringLiteral("ComId=\"([^\"]*)\"")).match(envelope).captured(1);
}

}  // namespace

// Needed for the data columns of these types, and placed outside the unnamed namespace because the
// macro works at global scope.
Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(PosPartialCloseContract::Document)

class TstPosCloseAttemptStore : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;
    // Held by the test and not by a store: a store made later over the same vault finds the
    // earlier records, which is how a restart is played.
    std::shared_ptr<MemorySecureStore> m_secrets;
    std::shared_ptr<MemoryPreferenceStore> m_preferences;

    GlobalData session() const { return m_office->session(); }

    // Each call makes a new store object over the same vault and preferences, so two calls in a
    // row already stand for two runs of the program.
    PosCloseAttemptStore memoryStore() const {
        return PosCloseAttemptStore(m_secrets, ConfigService(m_preferences));
    }

    // Works out the key independently of the store: the prefix, then the hash of the server's
    // endpoint, "|01|" and the ticket, so the hashed text ends in "|01|1001".
    QString recordKey() const {
        return PosCloseAttemptStore::kKeyPrefix +
               sha256Hex(m_office->server().endpoint().toString() + QStringLiteral("|01|") +
                         kTicket);
    }

    // The default of 1500 ms is what a held reply costs a test; the service's own wait would be
    // far too long for that.
    Outcome closeWithin(const PosCloseAttemptStore& store, const QString& selection,
                        std::chrono::milliseconds timeout = 1500ms) const {
        return POS_AWAIT(settle(closeThroughStore(store, session(), selection, timeout)));
    }

    // Goes through the service itself, so its checks, table format and time-out apply, in contrast
    // to closeWithin.
    Outcome partialClosePOS(const PosCloseAttemptStore& store,
                            const PosPartialCloseContract::Document& close) const {
        return POS_AWAIT(
            settle(PosService::partialClosePOS(session(), kAttemptText, close, store)));
    }

    // Counts closes carried out, not requests received: a repeat with a known ComId raises the
    // second number but not this one.
    int executions() const { return int(m_office->server().world().partialCloses.size()); }

    // The reply recorded when the close was carried out, or an empty string when the server has
    // not seen this ComId.
    QString replyTo(const QString& comId) const {
        for (const BackOfficeWorld::PartialClose& done : m_office->server().world().partialCloses) {
            if (done.comId == comId) {
                return done.reply;
            }
        }
        return {};
    }

  private slots:
    // Runs before each row as well, so no record, request or execution carries over from one row
    // to the next.
    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        QVERIFY(m_office->server().start());
        BackOfficePartialClose::install(m_office->server());
        // Ticket 1001 has two coffees and one toast. Closing "A" takes one coffee and leaves one,
        // so a second execution by mistake would find something to close.
        BackOfficeWorld& world = m_office->server().world();
        world.tickets = {{kTicket, QStringLiteral("5"), false, QStringLiteral("2026-02-03 09:05")}};
        world.lines = {{kTicket, 1, QStringLiteral("CAFE"), QStringLiteral("Café"),
                        QStringLiteral("2"), QStringLiteral("0.80")},
                       {kTicket, 2, QStringLiteral("TOSTA"), QStringLiteral("Tosta mista"),
                        QStringLiteral("1"), QStringLiteral("3.50")}};
        m_secrets = std::make_shared<MemorySecureStore>();
        m_preferences = std::make_shared<MemoryPreferenceStore>();
    }
    void cleanup() { m_office.reset(); }

    void sequences_data() {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<int>("executions");

        using enum Server;
        using enum Result;
        // Two requests but one execution: the repeat carries the same ComId and gets the reply
        // already made.
        QTest::newRow("reply lost after the close, then the same request")
            << QList<Step>{{"A", LosesReplyAfterExecuting, Uncertain}, {"A", Answers, Ack}} << 1;
        QTest::newRow("reply held past the time-out, then the same request")
            << QList<Step>{{"A", HoldsReplyAfterExecuting, Uncertain}, {"A", Answers, Ack}} << 1;
        // "B" is held back while nobody knows how "A" ended, and the attempt of "A" must survive
        // that refusal to be repeated in the third step.
        QTest::newRow("another selection while the outcome is open")
            << QList<Step>{{"A", LosesReplyAfterExecuting, Uncertain},
                           {"B", Answers, Uncertain, false},
                           {"A", Answers, Ack}}
            << 1;
        // An acknowledgement on record does not free the ticket. "A" again is answered from the
        // record and "B" is still refused, both without a request.
        QTest::newRow("stored acknowledgement, nothing sent")
            << QList<Step>{{"A", Answers, Ack},
                           {"A", Answers, Ack, false},
                           {"B", Answers, Uncertain, false}}
            << 1;
        // The second step sends again from a new store with the old ComId; the third, after one
        // more restart, takes the acknowledgement from the vault.
        QTest::newRow("restart between send and confirm")
            << QList<Step>{{"A", LosesReplyAfterExecuting, Uncertain},
                           {"A", Answers, Ack, true, true},
                           {"A", Answers, Ack, false, true}}
            << 1;
        // Only the confirmation opens the ticket to "B", which then is a second close in its own
        // right, hence 2.
        QTest::newRow("a confirmed ticket takes another selection")
            << QList<Step>{{"A", Answers, Ack}, {"B", Answers, Ack, true, false, true}} << 2;
        // The server carried nothing out, yet the client keeps the attempt: "B" is blocked, and
        // "A" goes out again with the ComId of the refused request.
        QTest::newRow("a refused reply keeps the attempt open")
            << QList<Step>{{"A", Refuses, Refused},
                           {"B", Answers, Uncertain, false},
                           {"A", Answers, Ack}}
            << 1;
    }
    void sequences() {
        QFETCH(QList<Step>, steps);
        QFETCH(int, executions);

        PosCloseAttemptStore store = memoryStore();
        // The identifier of each selection's requests, until a confirmation.
        QHash<QString, QString> comIds;
        QHash<QString, PosPartialCloseAck> acks;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            const QByteArray at = "step " + QByteArray::number(i + 1);
            // Comes before the restart, so the confirmation goes through the store that served the
            // step before. The remembered values are dropped because the next request may have a
            // new ComId and another acknowledgement.
            if (step.confirm) {
                POS_AWAIT(store.confirm(session(), kTicket));
                comIds.clear();
                acks.clear();
            }
            if (step.restart) {
                store = memoryStore();
            }
            m_office->server().setHandler(kRoute, handlerFor(step.server));
            // Counted anew for each step, so the check below sees this step's requests only.
            const qsizetype before = m_office->server().requests().size();

            const Outcome outcome = closeWithin(store, step.selection);

            QVERIFY2(outcome.error == expectedError(step.result),
                     at + ": " + outcome.error.toUtf8());
            QVERIFY2(m_office->server().requests().size() - before == (step.sent ? 1 : 0), at);
            if (step.sent) {
                const QString comId = m_office->server().requests().last().comId;
                QVERIFY2(!comId.isEmpty(), at);
                // For the first request of a selection the default makes the comparison hold; from
                // the second on it demands the stored ComId.
                QVERIFY2(comIds.value(step.selection, comId) == comId, at + ": a new ComId");
                comIds.insert(step.selection, comId);
            }
            if (step.result == Result::Ack) {
                QVERIFY2(outcome.ack.has_value(), at);
                // Holds for a step that sent nothing too: its ComId was remembered when the
                // selection was last sent.
                QVERIFY2(outcome.ack->rawResponse == replyTo(comIds.value(step.selection)), at);
                QVERIFY2(acks.value(step.selection, *outcome.ack) == *outcome.ack,
                         at + ": another acknowledgement");
                acks.insert(step.selection, *outcome.ack);
            }
        }
        // The column's local variable hides the method of the same name, hence this->.
        QCOMPARE(this->executions(), executions);
    }

    // The second tap finds the first one's send under way and is refused
    // at once; once the first has ended, the ticket is free again.
    void twoTapsAtOnce() {
        // The reply comes 300 ms late, which keeps the first send open while the second one
        // starts. The 5000 ms limit below is well above that, so no time-out gets mixed in.
        m_office->server().setHandler(
            kRoute, [](const RecordedRequest& request, BackOfficeWorld& world) {
                return BackOfficePartialClose::answer(request, world).after(300ms);
            });
        PosCloseAttemptStore store = memoryStore();

        // A QCoro task starts running when it is called, not when it is awaited, so the first
        // close is already under way when the next statement begins the second.
        QCoro::Task<Outcome> first =
            settle(closeThroughStore(store, session(), QStringLiteral("A"), 5000ms));
        QCoro::Task<Outcome> second =
            settle(closeThroughStore(store, session(), QStringLiteral("A"), 5000ms));
        // The second is awaited first, as it has to end while the first is still waiting for its
        // reply.
        const Outcome refused = POS_AWAIT(second);
        QCOMPARE(refused.error, kUncertain);
        const Outcome accepted = POS_AWAIT(first);
        QCOMPARE(accepted.error, QString());
        QCOMPARE(m_office->server().requests().size(), 1);

        // The ticket is no longer marked, but the acknowledgement is on record: the third tap gets
        // it without another request.
        const Outcome again = closeWithin(store, QStringLiteral("A"));
        QCOMPARE(again.ack, accepted.ack);
        QCOMPARE(m_office->server().requests().size(), 1);
        QCOMPARE(executions(), 1);
    }

    // The service's own composition: the 120-second wait ends at once when
    // the connection drops after the server carried the close out.
    void serviceRepeatsOnlyTheSameRequest() {
        m_office->server().setHandler(kRoute, handlerFor(Server::LosesReplyAfterExecuting));
        // Each call below gets a new store, so what ties the requests together can only be the
        // record in the vault.
        const Outcome lost = partialClosePOS(memoryStore(), closeOf(QStringLiteral("A")));
        QCOMPARE(lost.error, kUncertain);
        // The record outlives the lost reply; without it the next call would be free to send
        // another ComId.
        QVERIFY(m_secrets->values().contains(recordKey()));

        m_office->server().setHandler(kRoute, handlerFor(Server::Answers));
        const Outcome other = partialClosePOS(memoryStore(), closeOf(QStringLiteral("B")));
        QCOMPARE(other.error, kUncertain);
        // Still the one request from before: "B" was stopped in the client.
        QCOMPARE(m_office->server().requests().size(), 1);

        const Outcome accepted = partialClosePOS(memoryStore(), closeOf(QStringLiteral("A")));
        QCOMPARE(accepted.error, QString());
        QCOMPARE(m_office->server().requests().size(), 2);
        const RecordedRequest& request = m_office->server().requests().last();
        // The repeat is recognised by its ComId, so the first and last request must carry the same
        // one.
        QCOMPARE(request.comId, m_office->server().requests().first().comId);
        QCOMPARE(request.header("SOAPAction"), QByteArray("urn:pos/Mob"));
        // The close was given with "05"; the service formats the table before it builds the
        // envelope.
        QCOMPARE(request.element(u"Table"), QStringLiteral("5"));
        QCOMPARE(accepted.ack->issuedTicket,
                 m_office->server().world().partialCloses.first().issuedTicket);
        QCOMPARE(accepted.ack->rawResponse, replyTo(request.comId));
        QCOMPARE(executions(), 1);
        // One coffee went into the issued document, the rest stayed open.
        const BackOfficeWorld& world = m_office->server().world();
        // The original ticket and the one issued for the coffee. The lines go from two to three,
        // as the first keeps 2 - 1 = 1 coffee and the issued ticket gets a line of its own.
        QCOMPARE(world.tickets.size(), 2);
        QCOMPARE(world.tickets.last().number, accepted.ack->issuedTicket);
        QVERIFY(world.tickets.last().closed);
        QCOMPARE(world.lines.size(), 3);
        QCOMPARE(world.lines[0].quantity, QStringLiteral("1"));
        QCOMPARE(world.lines.last().ticket, accepted.ack->issuedTicket);
        QCOMPARE(world.lines.last().reference, QStringLiteral("CAFE"));

        // Confirming removes the record altogether, so the vault ends empty and not with an entry
        // marked as done.
        POS_AWAIT(memoryStore().confirm(session(), kTicket));
        QVERIFY(m_secrets->values().isEmpty());
    }

    // Each row changes a good close in one respect, so the expected error can come from that
    // change alone.
    void refusedBeforeAnythingIsStoredOrSent_data() {
        QTest::addColumn<PosPartialCloseContract::Document>("close");
        QTest::addColumn<QString>("error");

        PosPartialCloseContract::Document invoice = closeOf(QStringLiteral("A"));
        invoice.docType = QStringLiteral("FT");
        invoice.vatNumber = QStringLiteral("999999990");
        QTest::newRow("invoice without a customer VAT number")
            << invoice << QStringLiteral("FormatException: TAX_ID_REQUIRED");
        PosPartialCloseContract::Document table = closeOf(QStringLiteral("A"));
        // One digit more than the highest table allowed, 999999.
        table.table = QStringLiteral("1234567");
        QTest::newRow("table of seven digits")
            << table
            << QStringLiteral(
                   "FormatException: Mesa/comanda inválida. Use um número entre 0 e 999999.");
        PosPartialCloseContract::Document noLines = closeOf(QStringLiteral("A"));
        // An argument error this time and not a FormatException, so the text starts differently.
        noLines.lines.clear();
        QTest::newRow("no lines")
            << noLines
            << QStringLiteral(
                   "Invalid argument(s) (lines): POS.PartialClose exige pelo menos uma linha.");
    }
    void refusedBeforeAnythingIsStoredOrSent() {
        QFETCH(PosPartialCloseContract::Document, close);
        QFETCH(QString, error);

        // The checks have to run before the store is touched: a record written for a request that
        // cannot be sent would block the ticket.
        QCOMPARE(partialClosePOS(memoryStore(), close).error, error);
        QVERIFY(m_secrets->values().isEmpty());
        QCOMPARE(m_office->server().requests().size(), 0);
        // Nothing stays under way either.
        QCOMPARE(partialClosePOS(memoryStore(), closeOf(QStringLiteral("A"))).error, QString());
    }

    // The record as the secure store keeps it, under the key of the server
    // the session works with: fingerprint and ComId before the request
    // leaves, the accepted reply after it.
    void recordKeyAndContent_data() {
        QTest::addColumn<std::optional<QString>>("apiOverride");
        QTest::addColumn<QString>("storedConfig");
        QTest::addColumn<QString>("serverBase");

        // Used in the first two rows. In the first an override is present as well and wins, which
        // shows the order of precedence.
        const QString config =
            QStringLiteral("{\"server\":\"loja.example.pt\",\"useHttps\":false}");
        // The blanks and the capital letter go into the key unchanged. Trimming or lower-casing
        // the override would give another hash, and records already kept would no longer be found.
        QTest::newRow("endpoint override as it stands")
            << std::optional<QString>(QStringLiteral(" http://Loja.example/pos ")) << config
            << QStringLiteral(" http://Loja.example/pos ");
        QTest::newRow("active server entry")
            << std::optional<QString>() << config
            << QStringLiteral("http://loja.example.pt/service.asmx");
        // With neither an override nor a stored configuration, the path in the session's own
        // fields is the base.
        QTest::newRow("session's server path")
            << std::optional<QString>() << QString() << QStringLiteral("srv/pos");
    }
    void recordKeyAndContent() {
        QFETCH(std::optional<QString>, apiOverride);
        QFETCH(QString, storedConfig);
        QFETCH(QString, serverBase);
        // An empty text means that nothing is stored at all, which is not the same as storing an
        // empty configuration.
        if (!storedConfig.isEmpty()) {
            m_preferences->setString(ConfigService::kStorageKey, storedConfig);
        }
        GlobalData::Fields fields = session().fields();
        fields.apiOverride = apiOverride;
        // Set in all rows, so the first two also show that the path gives way when something
        // stronger is there.
        fields.caminho = QStringLiteral("srv/pos");
        const GlobalData worker(fields);
        PosPartialCloseContract::Document close = closeOf(QStringLiteral("A"));
        close.table = QStringLiteral("5");

        const QString key = PosCloseAttemptStore::kKeyPrefix +
                            sha256Hex(serverBase + QStringLiteral("|01|") + kTicket);
        // Shared pointers, because the transport is moved into the store together with the attempt
        // and still has to report back to this function.
        const auto sent = std::make_shared<QStringList>();
        const auto recordAtSend = std::make_shared<QString>();
        PosCloseAttemptStore::Attempt attempt{
            .session = worker,
            .ticket = kTicket,
            .attemptText = kAttemptText,
            .buildEnvelope =
                [worker, close](const QString& comId) {
                    return PosPartialCloseContract::buildSoapEnvelope(worker, comId, close);
                },
            .newComId = &PosService::newComId,
            .accepts = [](const QString& reply, const QString&) { return reply == u"<ack/>"; },
            .transport =
                [secrets = m_secrets, key, sent, recordAtSend](QString envelope) {
                    *recordAtSend = secrets->values().value(key);
                    sent->append(comIdOf(envelope));
                    return ready(QStringLiteral("<ack/>"));
                },
        };
        QCOMPARE(POS_AWAIT(memoryStore().send(std::move(attempt))), QStringLiteral("<ack/>"));

        QCOMPARE(sent->size(), 1);
        const QString comId = sent->first();
        QVERIFY(!comId.isEmpty());
        // One record and no other entry, under exactly the expected key.
        QCOMPARE(m_secrets->values().keys(), QStringList{key});
        // The envelope is built with an empty ComId, so the fingerprint depends on the request
        // alone and a repeat matches whatever ComId was given out.
        const QString fingerprint =
            sha256Hex(PosPartialCloseContract::buildSoapEnvelope(worker, QString(), close) + u'|' +
                      kAttemptText);
        // Left without its closing brace because both forms of the record begin this way: before
        // the reply only the brace follows, after it the response field and then the brace.
        const QString pending =
            QStringLiteral("{\"fingerprint\":\"%1\",\"comId\":\"%2\"").arg(fingerprint, comId);
        QCOMPARE(*recordAtSend, pending + u'}');
        QCOMPARE(m_secrets->values().value(key),
                 pending + QStringLiteral(",\"response\":\"<ack/>\"}"));
    }

    // A record this request cannot use keeps the ticket closed to every
    // request, and stays for the history to settle.
    void unusableRecordBlocksTheTicket_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("error");

        // For records that cannot be read as a JSON object, cut short or of another kind; the
        // error differs from the one for an open attempt.
        const QString unreadable =
            QStringLiteral("FormatException: O registo do fecho pendente não é legível.");
        QTest::newRow("not JSON") << QStringLiteral("{\"fingerprint\":") << unreadable;
        QTest::newRow("not an object") << QStringLiteral("[\"x\"]") << unreadable;
        // As long as a real fingerprint, so the record is refused for not matching and not for its
        // form.
        QTest::newRow("another request")
            << QStringLiteral("{\"fingerprint\":\"%1\",\"comId\":\"C1\"}").arg(QString(64, u'0'))
            << kUncertain;
        // The fingerprint matches here, but without a usable ComId the request cannot be repeated
        // under its old identity, and sending a new one could close twice.
        QTest::newRow("no ComId") << QStringLiteral("{\"fingerprint\":\"%FP%\",\"comId\":\"\"}")
                                  << kUncertain;
        QTest::newRow("ComId not a text")
            << QStringLiteral("{\"fingerprint\":\"%FP%\",\"comId\":7}") << kUncertain;
    }
    void unusableRecordBlocksTheTicket() {
        QFETCH(QString, record);
        QFETCH(QString, error);
        // The fingerprint of request "A" as closeWithin sends it.
        PosPartialCloseContract::Document close = closeOf(QStringLiteral("A"));
        close.table = QStringLiteral("5");
        // Rows without the placeholder are left as they are. The fingerprint can only be filled in
        // here, as it depends on the session that init() sets up.
        record.replace(QStringLiteral("%FP%"), sha256Hex(PosPartialCloseContract::buildSoapEnvelope(
                                                             session(), QString(), close) +
                                                         u'|' + kAttemptText));
        // Put into the vault directly, since the store itself would not write such a record.
        m_secrets->values().insert(recordKey(), record);

        QCOMPARE(closeWithin(memoryStore(), QStringLiteral("A")).error, error);
        QCOMPARE(m_office->server().requests().size(), 0);
        // The record must be left as it was: overwriting or deleting it would open the ticket
        // while the outcome is still unknown.
        QCOMPARE(m_secrets->values().value(recordKey()), record);
    }

    // A failing vault fails the close before anything is sent, and the
    // ticket is not left marked as under way.
    void failingSecureStore_data() {
        // One flag is enough, as the test makes the other kind of access work; each row so fails
        // at a different step of the send.
        QTest::addColumn<bool>("failReads");
        QTest::newRow("read") << true;
        QTest::newRow("write") << false;
    }
    void failingSecureStore() {
        QFETCH(bool, failReads);
        m_secrets->failReads = failReads;
        m_secrets->failWrites = !failReads;

        QCOMPARE(closeWithin(memoryStore(), QStringLiteral("A")).error,
                 QStringLiteral("Exception: O cofre de credenciais está bloqueado."));
        QCOMPARE(m_office->server().requests().size(), 0);

        // With the vault working again the same close must go through. An under-way mark left by
        // the failure would answer with kUncertain instead.
        m_secrets->failReads = false;
        m_secrets->failWrites = false;
        QCOMPARE(closeWithin(memoryStore(), QStringLiteral("A")).error, QString());
        QCOMPARE(executions(), 1);
    }

    // The record lives in the platform's vault: a new vault object and a new
    // store, as after a restart, send the same ComId and get the close
    // carried out once.
    void restartAgainstTheRealSecretService() {
        // The vault is reached over the session bus, so without one the test is skipped and not
        // failed.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            QSKIP("no D-Bus session: run through scripts/test-session");
        }
        const QString service = QStringLiteral("Daduvi-test");
        // Builds a new vault object and a new store on each call, so nothing held in their memory
        // can pass from one step to the next.
        const auto vaultStore = [&service] {
            return PosCloseAttemptStore(std::make_shared<KeychainSecureStore>(service),
                                        ConfigService(std::make_shared<MemoryPreferenceStore>()));
        };
        // Unlike the memory store, this vault outlasts the program. A record left under this key
        // by a run that broke off would otherwise decide the first close.
        POS_AWAIT(vaultStore().confirm(session(), kTicket));

        m_office->server().setHandler(kRoute, handlerFor(Server::LosesReplyAfterExecuting));
        QCOMPARE(partialClosePOS(vaultStore(), closeOf(QStringLiteral("A"))).error, kUncertain);
        const QString comId = m_office->server().requests().first().comId;
        // A separate object reads the entry, which proves that the record reached the vault
        // itself.
        KeychainSecureStore vault(service);
        const std::optional<QString> pending = POS_AWAIT(vault.read(recordKey()));
        QVERIFY(pending.has_value());
        QVERIFY(pending->contains(QStringLiteral("\"comId\":\"%1\"").arg(comId)));

        m_office->server().setHandler(kRoute, handlerFor(Server::Answers));
        const Outcome accepted = partialClosePOS(vaultStore(), closeOf(QStringLiteral("A")));
        QCOMPARE(accepted.error, QString());
        QCOMPARE(m_office->server().requests().size(), 2);
        QCOMPARE(m_office->server().requests().last().comId, comId);

        // The acknowledgement is now on record, so the third call returns it and the number of
        // requests stays at 2.
        const Outcome stored = partialClosePOS(vaultStore(), closeOf(QStringLiteral("A")));
        QCOMPARE(stored.ack, accepted.ack);
        QCOMPARE(m_office->server().requests().size(), 2);
        QCOMPARE(executions(), 1);

        // Takes the record out of the real vault again, and the read that follows must find
        // nothing under the key.
        POS_AWAIT(vaultStore().confirm(session(), kTicket));
        QCOMPARE(POS_AWAIT(vault.read(recordKey())), std::nullopt);
    }
};

// Runs with a core application and no display; the event loop that the network and the awaited
// tasks need is still there.
QTEST_GUILESS_MAIN(TstPosCloseAttemptStore)
#include "tst_pos_close_attempt_store.moc"
