// A change whose answer is lost, kept for its repeat in the profile's secure
// store: sent over the test back office, which carries a change out once per
// ComId and counts what it books. Sign-ins, restarts, a store that fails,
// the time a change stays pending, and the silence of it all in the log.
#include "client/pos_change_context.h"
#include "client/pos_changes.h"
#include "client/pos_pending_changes.h"
#include "platform/keychain_secure_store.h"
#include "platform/memory_preference_store.h"
#include "platform/memory_secure_store.h"
#include "support/back_office_actions.h"
#include "support/manual_clock.h"
#include "support/scripted_reply.h"
#include "support/signed_in_back_office.h"
#include "support/task_outcome.h"

#include <QTest>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kRoute = u"Mob:SaveStock"_s;

const PosStockEntry kCafe{.entity = u"0"_s,
                          .grossQuantity = u"0"_s,
                          .quantity = u"3"_s,
                          .mode = u"Stock"_s,
                          .product = u"CAFE"_s,
                          .unit = u"Un"_s};
const PosStockEntry kAgua{.entity = u"0"_s,
                          .grossQuantity = u"0"_s,
                          .quantity = u"5"_s,
                          .mode = u"Stock"_s,
                          .product = u"AGUA"_s,
                          .unit = u"Un"_s};

QList<QString> g_logged;

void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    g_logged.append(message);
}

}  // namespace

Q_DECLARE_METATYPE(std::chrono::milliseconds)

class TstPosPendingChanges : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;
    std::shared_ptr<MemorySecureStore> m_secrets;

    TestBackOfficeServer& server() { return m_office->server(); }
    int bookings() { return server().world().executions.stockBookings; }

    GlobalData session(const QString& key = u"KEY-1"_s) const {
        GlobalData::Fields fields = SignedInBackOffice::signedInFields();
        fields.sessao = key;
        return m_office->session(fields);
    }

    // What the running application knows, over the profile's store.
    std::shared_ptr<PosPendingChanges> application(std::shared_ptr<SecureStore> secrets) const {
        return std::make_shared<PosPendingChanges>(
            std::move(secrets), ConfigService(std::make_shared<MemoryPreferenceStore>()));
    }

    PosChangeOutcome send(const std::shared_ptr<PosPendingChanges>& pending,
                          const PosStockEntry& entry, const GlobalData& as) {
        const PosChanges changes(SoapTransport::standard(), pending);
        return POS_AWAIT(changes.stockEntry(as, entry, entry.product));
    }

    PosChangeOutcome lose(const std::shared_ptr<PosPendingChanges>& pending,
                          const PosStockEntry& entry) {
        server().enqueueAfterActing(ScriptedReply::closeConnection(), kRoute);
        return send(pending, entry, session());
    }

  private slots:
    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        m_secrets = std::make_shared<MemorySecureStore>();
        QVERIFY(server().start());
        BackOfficeActions::openSampleShop(server());
    }
    void cleanup() { m_office.reset(); }

    // The repeat after a new sign-in, or in an application started anew on
    // the same profile, goes with the lost change's ComId and is booked once;
    // in the real vault too.
    void aRepeatKeepsItsComIdAcrossSignInsAndRestarts_data() {
        QTest::addColumn<bool>("vault");
        QTest::addColumn<bool>("restarted");
        QTest::newRow("signed in again") << false << false;
        QTest::newRow("restarted") << false << true;
        QTest::newRow("restarted, the platform's vault") << true << true;
    }
    void aRepeatKeepsItsComIdAcrossSignInsAndRestarts() {
        QFETCH(bool, vault);
        QFETCH(bool, restarted);
        if (vault && qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            QSKIP("no D-Bus session: run through scripts/test-session");
        }
        const auto store = [&]() -> std::shared_ptr<SecureStore> {
            if (vault) {
                return std::make_shared<KeychainSecureStore>(u"Daduvi-test"_s);
            }
            return m_secrets;
        };
        std::shared_ptr<PosPendingChanges> pending = application(store());
        const PosChangeOutcome lost = lose(pending, kCafe);
        QVERIFY(lost.unknown());
        QCOMPARE(bookings(), 1);
        if (restarted) {
            pending = application(store());
        }

        const PosChangeOutcome repeat = send(pending, kCafe, session(u"KEY-2"_s));
        QVERIFY(repeat.done());
        QCOMPARE(repeat.comId, lost.comId);
        QVERIFY(repeat.repeat());
        QCOMPARE(bookings(), 1);
        // Answered, the same line again is a booking of its own.
        const PosChangeOutcome next = send(application(store()), kCafe, session(u"KEY-2"_s));
        QVERIFY(next.comId != lost.comId);
        QVERIFY(!next.repeat());
        QCOMPARE(bookings(), 2);
    }

    // Another user on the same terminal, or the same user on another
    // server, is no repeat of it.
    void anotherUserOrServerMakesItAnew_data() {
        QTest::addColumn<bool>("otherServer");
        QTest::newRow("another user") << false;
        QTest::newRow("another server") << true;
    }
    void anotherUserOrServerMakesItAnew() {
        QFETCH(bool, otherServer);
        const std::shared_ptr<PosPendingChanges> pending = application(m_secrets);
        const PosChangeOutcome lost = lose(pending, kCafe);
        const QList<PosPendingChange> mine =
            POS_AWAIT(pending->within(session(), PosChangeContext::stock()));
        QCOMPARE(mine.size(), 1);
        GlobalData::Fields fields = session().fields();
        if (otherServer) {
            QUrl endpoint(*fields.apiOverride);
            endpoint.setPath(u"/outro/service.asmx"_s);
            fields.apiOverride = endpoint.toString();
        } else {
            fields.utilizador = u"rui"_s;
        }
        const GlobalData other(fields);
        QVERIFY(POS_AWAIT(pending->within(other, PosChangeContext::stock())).isEmpty());
        QVERIFY(!POS_AWAIT(pending->find(other, mine.first().change)));
        if (!otherServer) {
            const PosChangeOutcome made = send(pending, kCafe, other);
            QVERIFY(made.comId != lost.comId);
            QVERIFY(!made.repeat());
            QCOMPARE(bookings(), 2);
        }
    }

    // A store that cannot be written or read loses nothing the process
    // knows and writes nothing over what it could not read.
    void aFailingStoreLosesNothing_data() {
        QTest::addColumn<bool>("reads");
        QTest::newRow("writes fail") << false;
        QTest::newRow("reads fail") << true;
    }
    void aFailingStoreLosesNothing() {
        QFETCH(bool, reads);
        std::shared_ptr<PosPendingChanges> pending = application(m_secrets);
        if (reads) {
            lose(pending, kAgua);
            const QHash<QString, QString> stored = m_secrets->values();
            QCOMPARE(stored.size(), 1);
            pending = application(m_secrets);
            m_secrets->failReads = true;
            const PosChangeOutcome lost = lose(pending, kCafe);
            QVERIFY(lost.unknown());
            // Nothing unread is written over.
            QCOMPARE(m_secrets->values(), stored);
            QCOMPARE(send(pending, kCafe, session()).comId, lost.comId);
            m_secrets->failReads = false;
            // Once the store reads again, the earlier one is known from it.
            QVERIFY(send(pending, kAgua, session(u"KEY-2"_s)).repeat());
            QCOMPARE(bookings(), 2);
        } else {
            m_secrets->failWrites = true;
            const PosChangeOutcome lost = lose(pending, kCafe);
            QVERIFY(lost.unknown());
            QVERIFY(m_secrets->values().isEmpty());
            // Known in the process all the same.
            QCOMPARE(POS_AWAIT(pending->within(session(), PosChangeContext::stock())).size(), 1);
            // The next use writes it; a restart then knows it.
            m_secrets->failWrites = false;
            POS_AWAIT(pending->within(session(), PosChangeContext::stock()));
            QCOMPARE(m_secrets->values().size(), 1);
            const PosChangeOutcome repeat = send(application(m_secrets), kCafe, session());
            QCOMPARE(repeat.comId, lost.comId);
            QCOMPARE(bookings(), 1);
        }
        // Every one answered: nothing is left in the store.
        QVERIFY(m_secrets->values().isEmpty());
    }

    // A change stays pending as long as the back office is taken to answer
    // its identifier from its record, and no longer.
    void aChangeIsPendingForAsLongAsTheServerKeepsItsIdentifier_data() {
        QTest::addColumn<std::chrono::milliseconds>("after");
        QTest::addColumn<bool>("repeated");
        QTest::newRow("a minute short")
            << std::chrono::milliseconds(PosPendingChanges::kKeptFor - 1min) << true;
        QTest::newRow("a minute past")
            << std::chrono::milliseconds(PosPendingChanges::kKeptFor + 1min) << false;
    }
    void aChangeIsPendingForAsLongAsTheServerKeepsItsIdentifier() {
        QFETCH(std::chrono::milliseconds, after);
        QFETCH(bool, repeated);
        ManualClock clock;
        const ScopedClock installed(clock);
        const PosChangeOutcome lost = lose(application(m_secrets), kCafe);
        clock.advance(after);
        const std::shared_ptr<PosPendingChanges> restarted = application(m_secrets);
        const QList<PosPendingChange> seen =
            POS_AWAIT(restarted->within(session(), PosChangeContext::stock()));
        QCOMPARE(seen.size(), repeated ? 1 : 0);
        QCOMPARE(m_secrets->values().isEmpty(), !repeated);
        const PosChangeOutcome next = send(restarted, kCafe, session());
        QCOMPARE(next.comId == lost.comId, repeated);
        QCOMPARE(bookings(), repeated ? 1 : 2);
    }

    // Nothing of a pending change, nor of the store failing, goes to the log.
    void nothingOfItIsLogged() {
        g_logged.clear();
        const QtMessageHandler before = qInstallMessageHandler(capture);
        std::shared_ptr<PosPendingChanges> pending = application(m_secrets);
        m_secrets->failWrites = true;
        const QString first = lose(pending, kCafe).comId;
        m_secrets->failReads = true;
        pending = application(m_secrets);
        const QString second = lose(pending, kAgua).comId;
        send(pending, kAgua, session(u"KEY-2"_s));
        qInstallMessageHandler(before);
        for (const QString& message : g_logged) {
            for (const QString& secret :
                 {first, second, u"KEY-"_s, u"cofre"_s, PosPendingChanges::kKeyPrefix}) {
                QVERIFY2(!message.contains(secret), qPrintable(message));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TstPosPendingChanges)
#include "tst_pos_pending_changes.moc"
