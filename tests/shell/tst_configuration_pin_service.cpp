/*
 * Checks how the configuration PIN is stored, verified and locked, without any widgets. Salt and
 * hash lie in the secure store, the failed count and the end of the lock in the preference store,
 * and the tests read or alter both directly to reach states that are hard to produce otherwise.
 * Tests of the lock run on a ManualClock, so the time left can be compared to the millisecond. A
 * ScopedClock must be in place before the calls whose time matters.
 */
#include "platform/memory_preference_store.h"
#include "platform/memory_secure_store.h"
#include "shell/configuration_pin_service.h"
#include "support/manual_clock.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString kPin = QStringLiteral("4821");
// Well formed on purpose: it is refused because it does not match, not because of its form.
const QString kWrong = QStringLiteral("0000");

ConfigurationPinResult locked(std::chrono::milliseconds remaining) {
    return {ConfigurationPinStatus::locked, remaining};
}

// The empty braces make the remaining time zero; only a locked result carries one.
const ConfigurationPinResult kValid{ConfigurationPinStatus::valid, {}};
const ConfigurationPinResult kInvalid{ConfigurationPinStatus::invalid, {}};
const ConfigurationPinResult kNotConfigured{ConfigurationPinStatus::notConfigured, {}};

// Takes the task by value, so it lives in this coroutine while awaited. An empty string means that
// nothing was thrown; an exception that is not a PosException passes through to the caller.
QCoro::Task<QString> failureText(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (const PosException& error) {
        co_return error.userText();
    }
    co_return QString();
}

}  // namespace

QT_BEGIN_NAMESPACE
namespace QTest {
// Lets QCOMPARE print a result on failure, such as "locked 17655ms". The names are picked by the
// number of the status, so their order has to follow the enum. Qt Test frees the text with
// delete[], which is why it is made with qstrdup.
template <>
char* toString(const ConfigurationPinResult& result) {
    static const char* names[] = {"valid", "invalid", "locked", "notConfigured"};
    return qstrdup(QByteArray(names[int(result.status)]) + " " +
                   QByteArray::number(qint64(result.remaining.count())) + "ms");
}
}  // namespace QTest
QT_END_NAMESPACE

class TestConfigurationPinService : public QObject {
    Q_OBJECT

  private:
    std::shared_ptr<MemoryPreferenceStore> m_preferences;
    std::shared_ptr<MemorySecureStore> m_secrets;

    // A fresh service for every call, as after a restart: all its state is stored.
    ConfigurationPinService service() const { return {m_preferences, m_secrets}; }
    ConfigurationPinResult verify(const QString& pin) const {
        return POS_AWAIT(service().verify(pin));
    }
    // The unit in which the lock end is stored: milliseconds since the epoch.
    qint64 nowMs(const ManualClock& clock) const { return clock.now().local.toMSecsSinceEpoch(); }

  private slots:
    void init() {
        m_preferences = std::make_shared<MemoryPreferenceStore>();
        m_secrets = std::make_shared<MemorySecureStore>();
    }

    void pinForm_data() {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("valid");
        // The leading zero counts as a digit: a PIN is text, not a number.
        QTest::newRow("four digits") << "0479" << true;
        QTest::newRow("three") << "123" << false;
        QTest::newRow("five") << "12345" << false;
        QTest::newRow("letter") << "12a4" << false;
        QTest::newRow("blank inside") << "12 4" << false;
        QTest::newRow("empty") << "" << false;
        // QChar::isDigit() accepts these and the full-width digits below, so the check has to be
        // limited to 0 to 9 in ASCII.
        QTest::newRow("other script digits") << QString::fromUtf8("١٢٣٤") << false;
        QTest::newRow("full-width digits") << QString::fromUtf8("１２３４") << false;
    }

    void pinForm() {
        QFETCH(QString, pin);
        QFETCH(bool, valid);
        QCOMPARE(ConfigurationPinService::isValidPin(pin), valid);
    }

    void setPinStoresSaltedHash() {
        QVERIFY(!POS_AWAIT(service().isEnabled()));
        POS_AWAIT(service().setPin(kPin));
        const QString salt = m_secrets->values().value(ConfigurationPinService::kSaltKey);
        const QString hash = m_secrets->values().value(ConfigurationPinService::kHashKey);
        // 12 random bytes make 16 Base64 characters, 4 for every 3 bytes, so no padding is needed.
        QCOMPARE(salt.size(), 16);
        // Decoding stops at any character outside the URL-safe alphabet; by default Qt would skip
        // it and the salt would still seem well formed.
        const auto decoded = QByteArray::fromBase64Encoding(
            salt.toLatin1(),
            QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY(decoded);
        QCOMPARE(decoded.decoded.size(), 12);
        // The hash is taken over the salt as stored text, a colon and the PIN, not over the
        // decoded salt bytes, and kept as lower-case hex. A change to any of this would make PINs
        // already stored fail to match.
        const QByteArray expected =
            QCryptographicHash::hash((salt + ":" + kPin).toUtf8(), QCryptographicHash::Sha256)
                .toHex();
        QCOMPARE(hash, QString::fromLatin1(expected));
        QVERIFY(POS_AWAIT(service().isEnabled()));
        QCOMPARE(verify(kPin), kValid);

        // The same PIN again draws a new salt.
        POS_AWAIT(service().setPin(kPin));
        QVERIFY(m_secrets->values().value(ConfigurationPinService::kSaltKey) != salt);
        QVERIFY(m_secrets->values().value(ConfigurationPinService::kHashKey) != hash);
        QCOMPARE(verify(kPin), kValid);
    }

    void setPinRefusesMalformedPin() {
        POS_AWAIT(service().setPin(kPin));
        const auto before = m_secrets->values();
        ConfigurationPinService subject = service();
        QVERIFY(taskThrows<FormatException>(subject.setPin(QStringLiteral("123"))));
        // The user text carries the name of the exception in front of the message.
        QCOMPARE(POS_AWAIT(failureText(subject.setPin(QStringLiteral("12a4")))),
                 QStringLiteral("FormatException: O PIN deve ter exatamente 4 dígitos."));
        // A refused PIN must not touch the old one, which still unlocks below.
        QCOMPARE(m_secrets->values(), before);
        QCOMPARE(verify(kPin), kValid);
    }

    void disableRemovesEverything() {
        ManualClock clock;
        ScopedClock scoped(clock);
        POS_AWAIT(service().setPin(kPin));
        // Leaves a failed count in the preferences, so the check below that they are empty has
        // something to prove.
        verify(kWrong);
        POS_AWAIT(service().disable());
        QVERIFY(m_secrets->values().isEmpty());
        QVERIFY(m_preferences->values().isEmpty());
        QVERIFY(!POS_AWAIT(service().isEnabled()));
        QCOMPARE(verify(kPin), kNotConfigured);
    }

    void halfStoredPinIsEnabledButNeverValid_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("hash only") << ConfigurationPinService::kHashKey;
        QTest::newRow("salt only") << ConfigurationPinService::kSaltKey;
    }

    void halfStoredPinIsEnabledButNeverValid() {
        QFETCH(QString, key);
        POS_AWAIT(service().setPin(kPin));
        // With either half gone the service still reports itself enabled, yet even the right PIN
        // gives notConfigured.
        m_secrets->values().remove(key);
        QVERIFY(POS_AWAIT(service().isEnabled()));
        QCOMPARE(verify(kPin), kNotConfigured);
    }

    void fiveWrongPinsLockForThirtySeconds() {
        ManualClock clock;
        ScopedClock scoped(clock);
        POS_AWAIT(service().setPin(kPin));
        for (int attempt = 1; attempt <= 4; ++attempt) {
            QCOMPARE(verify(kWrong), kInvalid);
            QCOMPARE(m_preferences->getInt(ConfigurationPinService::kFailedKey), attempt);
        }
        QCOMPARE(verify(kWrong), locked(30s));
        // The fifth wrong PIN starts the lock and sets the count back to 0, so the tries after the
        // lock are counted from the beginning.
        QCOMPARE(m_preferences->getInt(ConfigurationPinService::kFailedKey), 0);
        QCOMPARE(m_preferences->getInt(ConfigurationPinService::kLockUntilKey),
                 nowMs(clock) + 30000);

        // Locked: the right PIN too is refused, with the time left; nothing counts.
        clock.advance(12345ms);
        // 30000 ms less 12345 ms leaves 17655 ms. The wrong PIN that follows gets the same answer,
        // so tries during the lock do not extend it.
        QCOMPARE(verify(kPin), locked(17655ms));
        QCOMPARE(verify(kWrong), locked(17655ms));
        QCOMPARE(m_preferences->getInt(ConfigurationPinService::kFailedKey), 0);

        // 12345 and 17655 add up to exactly 30000: at the very end of the lock the PIN is accepted
        // again.
        clock.advance(17655ms);
        QCOMPARE(verify(kPin), kValid);
        // A right PIN removes both keys and does not just set them to 0.
        QVERIFY(!m_preferences->contains(ConfigurationPinService::kLockUntilKey));
        QVERIFY(!m_preferences->contains(ConfigurationPinService::kFailedKey));
    }

    void expiredLockStartsACleanCount() {
        ManualClock clock;
        ScopedClock scoped(clock);
        POS_AWAIT(service().setPin(kPin));
        for (int attempt = 1; attempt <= 5; ++attempt) {
            verify(kWrong);
        }
        clock.advance(31s);
        // Four plain refusals before the next lock show that nothing is left over from the first
        // five tries.
        for (int attempt = 1; attempt <= 4; ++attempt) {
            QCOMPARE(verify(kWrong), kInvalid);
        }
        QCOMPARE(verify(kWrong).status, ConfigurationPinStatus::locked);
    }

    void rightPinClearsTheCount() {
        ManualClock clock;
        ScopedClock scoped(clock);
        POS_AWAIT(service().setPin(kPin));
        for (int attempt = 1; attempt <= 3; ++attempt) {
            verify(kWrong);
        }
        QCOMPARE(m_preferences->getInt(ConfigurationPinService::kFailedKey), 3);
        QCOMPARE(verify(kPin), kValid);
        // If the three earlier failures still counted, the second of these tries would be the
        // fifth and would lock.
        for (int attempt = 1; attempt <= 4; ++attempt) {
            QCOMPARE(verify(kWrong), kInvalid);
        }
        QCOMPARE(verify(kWrong), locked(30s));
    }

    // A lock end far ahead (the clock was set back after the lock, or the value
    // was edited) or unreadable locks for one lock from now, not for days.
    void lockNeverOutlastsOneLock_data() {
        QTest::addColumn<QVariant>("stored");
        // The empty value marks the case that makes a real lock and then moves the clock; the
        // other rows write the lock end themselves.
        QTest::newRow("clock set back two days") << QVariant();
        QTest::newRow("far future") << QVariant(std::numeric_limits<qint64>::max());
        QTest::newRow("unreadable") << QVariant(QStringLiteral("soon"));
    }

    void lockNeverOutlastsOneLock() {
        QFETCH(QVariant, stored);
        ManualClock clock;
        ScopedClock scoped(clock);
        POS_AWAIT(service().setPin(kPin));
        if (!stored.isValid()) {
            for (int attempt = 1; attempt <= 5; ++attempt) {
                verify(kWrong);
            }
            clock.set(clock.now().local.addDays(-2));
        } else if (stored.typeId() == QMetaType::QString) {
            // Puts text where the service expects a number.
            m_preferences->setString(ConfigurationPinService::kLockUntilKey, stored.toString());
        } else {
            m_preferences->setInt(ConfigurationPinService::kLockUntilKey, stored.toLongLong());
        }
        QCOMPARE(verify(kPin), locked(30s));
        clock.advance(10s);
        // The shortened lock has a fixed end: 10 s later 20 s are left. If every look allowed 30 s
        // from its own moment, the lock would never run out.
        QCOMPARE(verify(kPin), locked(20s));
        clock.advance(20s);
        QCOMPARE(verify(kPin), kValid);
    }

    void countOutOfRangeGrantsNoExtraAttempts() {
        ManualClock clock;
        ScopedClock scoped(clock);
        POS_AWAIT(service().setPin(kPin));
        // A negative count is taken as 0, so this failure is the first. Otherwise a thousand more
        // tries would be free.
        m_preferences->setInt(ConfigurationPinService::kFailedKey, -1000);
        QCOMPARE(verify(kWrong), kInvalid);
        QCOMPARE(m_preferences->getInt(ConfigurationPinService::kFailedKey), 1);
        // A count already past the limit locks at the next wrong PIN.
        m_preferences->setInt(ConfigurationPinService::kFailedKey, 99);
        QCOMPARE(verify(kWrong), locked(30s));
    }

    void storeFailuresReachTheCaller() {
        ManualClock clock;
        ScopedClock scoped(clock);
        POS_AWAIT(service().setPin(kPin));
        ConfigurationPinService subject = service();

        // A vault that cannot be read must throw. Answering "not enabled" or "invalid" would hide
        // the failure from the caller.
        m_secrets->failReads = true;
        QVERIFY(taskThrows<SecureStoreError>(subject.isEnabled()));
        QVERIFY(taskThrows<SecureStoreError>(subject.verify(kPin)));
        m_secrets->failReads = false;

        m_secrets->failWrites = true;
        QVERIFY(taskThrows<SecureStoreError>(subject.setPin(QStringLiteral("1111"))));
        QVERIFY(taskThrows<SecureStoreError>(subject.disable()));
        m_secrets->failWrites = false;
        // The failed setPin and the failed disable both left the old PIN in force.
        QCOMPARE(verify(kPin), kValid);

        m_preferences->failReads = true;
        QVERIFY(taskThrows<StorageError>(subject.verify(kPin)));
        m_preferences->failReads = false;
        m_preferences->failWrites = true;
        // A wrong PIN has to be counted, so a count that cannot be written is an error and not a
        // plain refusal.
        QVERIFY(taskThrows<StorageError>(subject.verify(kWrong)));
        // Even the right PIN is not reported as valid while the preferences cannot be written.
        QVERIFY(taskThrows<StorageError>(subject.verify(kPin)));
    }
};

// No widgets are used, so the tests run on a QCoreApplication and need no display.
QTEST_GUILESS_MAIN(TestConfigurationPinService)
#include "tst_configuration_pin_service.moc"
