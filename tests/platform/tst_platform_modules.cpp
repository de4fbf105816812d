// The printer link and the QR encoder as the application gets them: from
// their modules, which this program (like the application) does not link.
#include "platform/bluetooth_module.h"
#include "platform/printer_link.h"
#include "platform/qr_encoder.h"
#include "support/task_outcome.h"

#include <QTest>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

QByteArray className(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 ? QByteArray(name.get()) : QByteArray(type.name());
}

}  // namespace

class TstPlatformModules : public QObject {
    Q_OBJECT

  private slots:
    void thePrinterLinkComesFromTheModule() {
        PrinterLink& link = BluetoothModule::printerLink();
        QCOMPARE(className(typeid(link)), QByteArray("BluetoothRfcommLink"));
        QVERIFY(&BluetoothModule::printerLink() == &link);
        // The desktop asks no Bluetooth permission; nothing is connected yet.
        QVERIFY(POS_AWAIT(link.isPermissionGranted()));
        QVERIFY(!POS_AWAIT(link.isConnected()));
    }

    // The sizes are the standard's: 21 modules a side for version 1, four
    // more for each version after; byte capacities of versions 1 to 3 at
    // L, M, Q, H: 17/14/11/7, 32/26/20/14, 53/42/32/24; at most 2953 bytes.
    void qrCodesComeFromTheModule_data() {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QrEncoder::Level>("level");
        QTest::addColumn<int>("width");
        QTest::newRow("version 1, L full") << 17 << QrEncoder::Level::l << 21;
        QTest::newRow("one byte more, version 2") << 18 << QrEncoder::Level::l << 25;
        QTest::newRow("version 1 at H") << 7 << QrEncoder::Level::h << 21;
        QTest::newRow("17 bytes at H, version 3") << 17 << QrEncoder::Level::h << 29;
        QTest::newRow("20 bytes at Q, version 2") << 20 << QrEncoder::Level::q << 25;
        QTest::newRow("42 bytes at M, version 3") << 42 << QrEncoder::Level::m << 29;
        QTest::newRow("the most version 40 holds") << 2953 << QrEncoder::Level::l << 177;
        QTest::newRow("too long for any version") << 2954 << QrEncoder::Level::l << 0;
    }

    void qrCodesComeFromTheModule() {
        QFETCH(int, bytes);
        QFETCH(QrEncoder::Level, level);
        QFETCH(int, width);
        const QrEncoder::Symbol code = QrEncoder::encode(QByteArray(bytes, 'a'), level);
        QCOMPARE(code.width, width);
        QCOMPARE(code.isEmpty(), width == 0);
        if (code.isEmpty()) {
            return;
        }
        QCOMPARE(code.modules.size(), qsizetype(width) * width);
        // The three finder patterns: a dark square ring of 7 modules with a
        // light ring inside it, at the corners but the bottom right one.
        for (const auto& [left, top] : {std::pair{0, 0}, {width - 7, 0}, {0, width - 7}}) {
            QVERIFY(code.dark(left, top));
            QVERIFY(code.dark(left + 6, top + 6));
            QVERIFY(!code.dark(left + 1, top + 1));
            QVERIFY(code.dark(left + 3, top + 3));
        }
    }
};

QTEST_GUILESS_MAIN(TstPlatformModules)
#include "tst_platform_modules.moc"
