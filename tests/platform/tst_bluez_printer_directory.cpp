#include "platform/bluez_printer_directory.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QTest>

using Properties = QVariantMap;
using Interfaces = QMap<QString, Properties>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;
Q_DECLARE_METATYPE(Interfaces)
Q_DECLARE_METATYPE(ManagedObjects)

namespace {

// BlueZ's object manager as a test scripts it: answers GetManagedObjects with
// the objects given, with an error, or with a reply of the wrong shape.
class StandInBluez final : public QDBusVirtualObject {
  public:
    enum class Answer { Objects, AccessDenied, WrongShape };

    Answer answer = Answer::Objects;
    ManagedObjects objects;
    int calls = 0;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != u"org.freedesktop.DBus.ObjectManager" ||
            message.member() != u"GetManagedObjects") {
            return false;
        }
        ++calls;
        switch (answer) {
            case Answer::Objects:
                connection.send(message.createReply(QVariant::fromValue(objects)));
                break;
            case Answer::AccessDenied:
                connection.send(message.createErrorReply(QDBusError::AccessDenied,
                                                         QStringLiteral("Not allowed")));
                break;
            case Answer::WrongShape:
                connection.send(message.createReply(QStringLiteral("no objects here")));
                break;
        }
        return true;
    }
};

QDBusObjectPath path(const char* text) {
    return QDBusObjectPath(QString::fromLatin1(text));
}

}  // namespace

class TestBluezPrinterDirectory : public QObject {
    Q_OBJECT

  private:
    StandInBluez m_bluez;
    QString m_service;
    QDBusConnection m_client{QString()};

    BluezPrinterDirectory directory() const { return BluezPrinterDirectory(m_client, m_service); }

  private slots:
    void initTestCase() {
        qDBusRegisterMetaType<Interfaces>();
        qDBusRegisterMetaType<ManagedObjects>();
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            QSKIP("no D-Bus session (run through scripts/test-session)");
        }
        m_service =
            QStringLiteral("org.daduvi.test.bluez%1").arg(QCoreApplication::applicationPid());
        QVERIFY(bus.registerService(m_service));
        QVERIFY(bus.registerVirtualObject(QStringLiteral("/"), &m_bluez));
        // The directory asks over a connection of its own, as it would ask BlueZ.
        m_client = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                 QStringLiteral("printer-directory"));
        QVERIFY(m_client.isConnected());
    }

    void init() {
        m_bluez.answer = StandInBluez::Answer::Objects;
        m_bluez.objects.clear();
    }

    void listsPairedDevicesByName() {
        m_bluez.objects = {
            {path("/org/bluez/hci0"),
             {{"org.bluez.Adapter1", {{"Address", "00:11:22:33:44:55"}, {"Powered", true}}}}},
            {path("/org/bluez/hci0/dev_66_22_33_44_55_01"),
             {{"org.freedesktop.DBus.Properties", {}},
              {"org.bluez.Device1",
               {{"Address", "66:22:33:44:55:01"},
                {"Name", "MTP-II"},
                {"Alias", "Balcão"},
                {"Paired", true}}}}},
            {path("/org/bluez/hci0/dev_66_22_33_44_55_02"),
             {{"org.bluez.Device1",
               {{"Address", "66:22:33:44:55:02"}, {"Name", "Headset"}, {"Paired", false}}}}},
            {path("/org/bluez/hci0/dev_66_22_33_44_55_03"),
             {{"org.bluez.Device1",
               {{"Address", "66:22:33:44:55:03"}, {"Alias", "  Cozinha  "}, {"Paired", true}}}}},
            {path("/org/bluez/hci0/dev_66_22_33_44_55_04"),
             {{"org.bluez.Device1",
               {{"Address", "66:22:33:44:55:04"}, {"Name", "Text flag"}, {"Paired", "true"}}}}},
            {path("/org/bluez/hci0/dev_bad"),
             {{"org.bluez.Device1",
               {{"Address", "not-an-address"}, {"Name", "Broken"}, {"Paired", true}}}}},
            // The first printer again, paired on a second adapter: listed once.
            {path("/org/bluez/hci1/dev_66_22_33_44_55_01"),
             {{"org.bluez.Device1",
               {{"Address", "66:22:33:44:55:01"}, {"Name", "MTP-II"}, {"Paired", true}}}}},
            {path("/org/bluez/hci1/dev_66_22_33_44_55_05"),
             {{"org.bluez.Device1", {{"Address", "66:22:33:44:55:05"}, {"Paired", true}}}}},
        };
        const QList<PairedPrinter> printers = QCoro::waitFor(directory().pairedPrinters());
        const QList<PairedPrinter> expected{
            {"66:22:33:44:55:05", "66:22:33:44:55:05"},
            {"Cozinha", "66:22:33:44:55:03"},
            {"MTP-II", "66:22:33:44:55:01"},
        };
        QCOMPARE(printers, expected);
    }

    void nothingPairedGivesEmptyList() {
        m_bluez.objects = {{path("/org/bluez/hci0"), {{"org.bluez.Adapter1", {}}}}};
        QVERIFY(QCoro::waitFor(directory().pairedPrinters()).isEmpty());
    }

    void noBluetoothServiceGivesEmptyList() {
        const int before = m_bluez.calls;
        BluezPrinterDirectory absent(m_client, QStringLiteral("org.daduvi.test.nobluez"));
        QVERIFY(QCoro::waitFor(absent.pairedPrinters()).isEmpty());
        QCOMPARE(m_bluez.calls, before);
    }

    void failingServiceRaises_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("error reply") << int(StandInBluez::Answer::AccessDenied);
        QTest::newRow("reply of another shape") << int(StandInBluez::Answer::WrongShape);
    }

    void failingServiceRaises() {
        QFETCH(int, answer);
        m_bluez.answer = StandInBluez::Answer(answer);
        BluezPrinterDirectory subject = directory();
        QVERIFY(taskThrows<PrinterDirectoryError>(subject.pairedPrinters()));
    }

    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus(QStringLiteral("printer-directory"));
        QDBusConnection::sessionBus().unregisterObject(QStringLiteral("/"));
    }
};

QTEST_GUILESS_MAIN(TestBluezPrinterDirectory)
#include "tst_bluez_printer_directory.moc"
