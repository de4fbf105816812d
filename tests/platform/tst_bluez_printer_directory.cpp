/*
 * Checks how BluezPrinterDirectory turns the objects of a BlueZ service into a list of paired
 * printers. Each test fills m_bluez with objects or a kind of answer, then asks a new directory,
 * which reaches that service over D-Bus by its name. init() clears the shared service before each
 * test. A service that is absent gives an empty list, while one that answers wrongly raises
 * PrinterDirectoryError.
 */
#include "platform/bluez_printer_directory.h"
#include "support/stand_in_bluez.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QTest>

namespace {

QDBusObjectPath path(const char* text) {
    return bluezPath(text);
}

}  // namespace

class TestBluezPrinterDirectory : public QObject {
    Q_OBJECT

  private:
    // Declared before m_bluez, which refers to an object inside it.
    StandInBluezService m_stand{QStringLiteral("printer-directory")};
    StandInBluez& m_bluez = m_stand.bluez();

    BluezPrinterDirectory directory() const {
        return BluezPrinterDirectory(m_stand.client(), m_stand.service());
    }

  private slots:
    void initTestCase() {
        // The directory asks over a connection of its own, as it would ask BlueZ.
        if (!m_stand.isUp()) {
            QSKIP("no D-Bus session (run through scripts/test-session)");
        }
    }

    void init() {
        // Undoes the failing answers that failingServiceRaises sets.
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
        const QList<PairedPrinter> printers = POS_AWAIT(directory().pairedPrinters());
        // Sorted by name, and "6" comes before the letters. The device ending in 05 has neither
        // name nor alias, so its address stands for both; 03 has only an alias, which is trimmed;
        // 01 has both, and its name wins over "Balcão". Left out are 02, which is not paired, 04,
        // whose Paired is text and not a boolean, and the one with an unreadable address.
        const QList<PairedPrinter> expected{
            {"66:22:33:44:55:05", "66:22:33:44:55:05"},
            {"Cozinha", "66:22:33:44:55:03"},
            {"MTP-II", "66:22:33:44:55:01"},
        };
        QCOMPARE(printers, expected);
    }

    void nothingPairedGivesEmptyList() {
        // An adapter alone, even one without properties, is not a printer.
        m_bluez.objects = {{path("/org/bluez/hci0"), {{"org.bluez.Adapter1", {}}}}};
        QVERIFY(POS_AWAIT(directory().pairedPrinters()).isEmpty());
    }

    void noBluetoothServiceGivesEmptyList() {
        const int before = m_bluez.calls;
        BluezPrinterDirectory absent(m_stand.client(), QStringLiteral("org.daduvi.test.nobluez"));
        QVERIFY(POS_AWAIT(absent.pairedPrinters()).isEmpty());
        // The count must not move: the question went to the name that nobody owns and not to the
        // running service.
        QCOMPARE(m_bluez.calls, before);
    }

    void failingServiceRaises_data() {
        // Carried as an int and cast back in the test, so the enum needs no metatype of its own.
        QTest::addColumn<int>("answer");
        QTest::newRow("error reply") << int(StandInBluez::Answer::AccessDenied);
        // A reply that arrives but has an unexpected type must raise too, and not read as an empty
        // list.
        QTest::newRow("reply of another shape") << int(StandInBluez::Answer::WrongShape);
    }

    void failingServiceRaises() {
        QFETCH(int, answer);
        m_bluez.answer = StandInBluez::Answer(answer);
        // Held in a variable so that the directory outlives the task it starts.
        BluezPrinterDirectory subject = directory();
        QVERIFY(taskThrows<PrinterDirectoryError>(subject.pairedPrinters()));
    }
};

QTEST_GUILESS_MAIN(TestBluezPrinterDirectory)
#include "tst_bluez_printer_directory.moc"
