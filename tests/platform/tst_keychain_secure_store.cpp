#include "platform/keychain_secure_store.h"
#include "support/task_outcome.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;

// Runs against the real Secret Service of the test session (gnome-keyring in
// a private D-Bus session, started by scripts/test).
class TestKeychainSecureStore : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            QSKIP("no D-Bus session: run through scripts/test");
        }
    }

    void writeReadOverwriteDelete() {
        KeychainSecureStore store("Daduvi-test");
        const QString key = "pos.auth.password." + QUuid::createUuid().toString(QUuid::Id128);

        QCOMPARE(POS_AWAIT(store.read(key)), std::nullopt);

        POS_AWAIT(store.write(key, "s3gredo & <ç>"));
        QCOMPARE(POS_AWAIT(store.read(key)), u"s3gredo & <ç>");

        POS_AWAIT(store.write(key, "outro"));
        QCOMPARE(POS_AWAIT(store.read(key)), u"outro");

        // A second store object sees what the first wrote: it lives in the vault.
        KeychainSecureStore again("Daduvi-test");
        QCOMPARE(POS_AWAIT(again.read(key)), u"outro");

        POS_AWAIT(store.remove(key));
        QCOMPARE(POS_AWAIT(store.read(key)), std::nullopt);
        // Removing what is gone is not an error.
        POS_AWAIT(store.remove(key));
    }

    // Every answer reaches its caller whatever the order in which the event
    // loop delivers it and the deletion of the job that brought it: here the
    // deletions go first, as in a wait that runs them at every turn.
    void answersWhenDeletionsGoFirst() {
        KeychainSecureStore store("Daduvi-test");
        const QString key = "pos.auth.password." + QUuid::createUuid().toString(QUuid::Id128);
        const auto ended = [](QCoro::Task<> task) {
            const std::shared_ptr<RunningTask<void>> running = startTask(std::move(task));
            waitUntil([&] {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return running->done;
            });
            return running;
        };
        for (int round = 0; round < 10; ++round) {
            const auto written = ended(store.write(key, u"attempt %1"_s.arg(round)));
            QVERIFY2(written->done, "a write never ended");
            QCOMPARE(written->error, QString());
            const auto removed = ended(store.remove(key));
            QVERIFY2(removed->done, "a removal never ended");
            QCOMPARE(removed->error, QString());
        }
        QCOMPARE(POS_AWAIT(store.read(key)), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestKeychainSecureStore)
#include "tst_keychain_secure_store.moc"
