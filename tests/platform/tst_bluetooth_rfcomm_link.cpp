/*
 * Drives BluetoothRfcommLink against a BlueZ service played by StandInBluez on the session's
 * D-Bus, so neither an adapter nor a printer is needed. A test sets the objects or the kind of
 * answer in m_bluez, builds a new link with link() and awaits its tasks, which ask that service by
 * its name. init() puts the shared service back to an empty, answering state before each test, and
 * without a bus the whole class is skipped. The reckoning of unsent bytes is tested apart, as a
 * plain function of two numbers.
 */
#include "platform/bluetooth_rfcomm_link.h"
#include "platform/socket_send_queue.h"
#include "support/backstop.h"
#include "support/stand_in_bluez.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Powered is a QVariant so that a row can also send it with the wrong type, as text.
StandInBluez::Interfaces adapter(const QVariant& powered) {
    return {{"org.bluez.Adapter1", {{"Address", "00:11:22:33:44:55"}, {"Powered", powered}}}};
}

}  // namespace

class TestBluetoothRfcommLink : public QObject {
    Q_OBJECT

  private:
    // Must be declared before m_bluez, which is bound to an object it owns and is initialised
    // after it.
    StandInBluezService m_stand{QStringLiteral("rfcomm-link")};
    StandInBluez& m_bluez = m_stand.bluez();

    BluetoothRfcommLink link(BluetoothRfcommLink::Limits limits = {}) const {
        return BluetoothRfcommLink(m_stand.client(), m_stand.service(), limits);
    }

  private slots:
    void initTestCase() {
        // Skipping here skips every test of the class.
        if (!m_stand.isUp()) {
            QSKIP("no D-Bus session (run through scripts/test-session)");
        }
    }

    void init() {
        // The service is shared by all tests, so a refusal set by one would otherwise reach the
        // next.
        m_bluez.answer = StandInBluez::Answer::Objects;
        m_bluez.objects.clear();
    }

    // The link lets its sockets go later.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void switchedOnWhileAnAdapterIsPowered_data() {
        QTest::addColumn<StandInBluez::ManagedObjects>("objects");
        QTest::addColumn<bool>("on");
        const auto hci0 = bluezPath("/org/bluez/hci0");
        const auto hci1 = bluezPath("/org/bluez/hci1");
        QTest::newRow("powered") << StandInBluez::ManagedObjects{{hci0, adapter(true)}} << true;
        QTest::newRow("not powered")
            << StandInBluez::ManagedObjects{{hci0, adapter(false)}} << false;
        // One powered adapter is enough, even when it is not the first.
        QTest::newRow("second adapter powered")
            << StandInBluez::ManagedObjects{{hci0, adapter(false)}, {hci1, adapter(true)}} << true;
        // The text "true" does not count as on; only a real boolean does.
        QTest::newRow("powered as text")
            << StandInBluez::ManagedObjects{{hci0, adapter(QStringLiteral("true"))}} << false;
        // A Powered property on a device says nothing about an adapter, so it is not counted.
        QTest::newRow("no adapter")
            << StandInBluez::ManagedObjects{{bluezPath("/org/bluez/hci0/dev_66_22_33_44_55_01"),
                                             {{"org.bluez.Device1",
                                               {{"Powered", true}, {"Paired", true}}}}}}
            << false;
        QTest::newRow("nothing") << StandInBluez::ManagedObjects{} << false;
    }

    void switchedOnWhileAnAdapterIsPowered() {
        QFETCH(StandInBluez::ManagedObjects, objects);
        QFETCH(bool, on);
        m_bluez.objects = objects;
        BluetoothRfcommLink subject = link();
        QCOMPARE(POS_AWAIT(subject.isBluetoothOn()), on);
    }

    void withoutBlueZSwitchedOff() {
        // Nobody owns this service name. A missing BlueZ reads as switched off, not as an error.
        BluetoothRfcommLink absent(m_stand.client(), QStringLiteral("org.daduvi.test.nobluez"), {});
        QCOMPARE(POS_AWAIT(absent.isBluetoothOn()), false);
    }

    // Unlike a missing service, one that is there but refuses the call must raise an error that
    // carries its reason, and not pass for switched off.
    void failingBlueZIsReported() {
        m_bluez.answer = StandInBluez::Answer::AccessDenied;
        BluetoothRfcommLink subject = link();
        const TaskOutcome<bool> outcome = awaitOutcome(subject.isBluetoothOn());
        QCOMPARE(outcome.error,
                 QStringLiteral("Exception: Nao foi possivel ler o estado do Bluetooth (Not "
                                "allowed)."));
    }

    void pairedDevicesAreBlueZs() {
        m_bluez.objects = {
            {bluezPath("/org/bluez/hci0/dev_66_22_33_44_55_01"),
             {{"org.bluez.Device1",
               {{"Address", "66:22:33:44:55:01"}, {"Name", "MTP-II"}, {"Paired", true}}}}}};
        BluetoothRfcommLink subject = link();
        // The name comes first, then the address.
        const QList<PairedPrinter> expected{{"MTP-II", "66:22:33:44:55:01"}};
        QCOMPARE(POS_AWAIT(subject.pairedDevices()), expected);
        QVERIFY(POS_AWAIT(subject.isPermissionGranted()));
    }

    // Before any connection a write answers false instead of raising, and disconnecting is allowed
    // and changes nothing.
    void withoutConnectionNothingIsWritten() {
        BluetoothRfcommLink subject = link();
        QVERIFY(!POS_AWAIT(subject.isConnected()));
        QVERIFY(!POS_AWAIT(subject.write("\x1b@")));
        POS_AWAIT(subject.disconnect());
        QVERIFY(!POS_AWAIT(subject.isConnected()));
    }

    // An address that cannot be read is answered with false, like a printer that is not reached,
    // and not with an error.
    void unreadableAddressDoesNotConnect() {
        BluetoothRfcommLink subject = link();
        QVERIFY(!POS_AWAIT(subject.connect(QStringLiteral("not an address"))));
        QVERIFY(!POS_AWAIT(subject.isConnected()));
    }

    // This machine has no printer to reach: the attempt ends, at the latest
    // at the connection limit, and leaves no connection behind.
    void absentDeviceEndsByTheConnectLimit() {
        // Short limits keep the test quick when the attempt runs to its end.
        BluetoothRfcommLink subject = link({.connect = 400ms, .write = 400ms});
        const auto attempt = startTask(subject.connect(QStringLiteral("66:22:33:44:55:01")));
        POS_TRY_VERIFY(attempt->done);
        // Failing to reach the device is an ordinary false; the error stays empty.
        QCOMPARE(attempt->error, QString());
        QCOMPARE(attempt->value, false);
        QVERIFY(!POS_AWAIT(subject.isConnected()));
    }

    // What a Bluetooth socket still holds for the printer, from its send
    // buffer and the room its kernel says is left; no test reaches a real
    // Bluetooth socket here, so the reckoning is held on its own.
    void bluetoothSendQueue_data() {
        QTest::addColumn<int>("sendBuffer");
        QTest::addColumn<int>("roomLeft");
        QTest::addColumn<qint64>("unsent");
        // The expected value is the buffer less the room left, never below zero: 8192 - 5192 =
        // 3000 bytes are still held.
        QTest::newRow("all the room left: nothing held") << 8192 << 8192 << qint64(0);
        QTest::newRow("part of the room taken") << 8192 << 5192 << qint64(3000);
        QTest::newRow("one byte held") << 8192 << 8191 << qint64(1);
        QTest::newRow("no room left: the whole buffer held") << 8192 << 0 << qint64(8192);
        // The plain difference would be -808 here; it has to be cut off at zero.
        QTest::newRow("more room than the buffer: nothing held") << 8192 << 9000 << qint64(0);
    }

    void bluetoothSendQueue() {
        QFETCH(int, sendBuffer);
        QFETCH(int, roomLeft);
        QFETCH(qint64, unsent);
        QCOMPARE(SocketSendQueue::bluetoothUnsent(sendBuffer, roomLeft), unsent);
    }
};

QTEST_GUILESS_MAIN(TestBluetoothRfcommLink)
#include "tst_bluetooth_rfcomm_link.moc"
