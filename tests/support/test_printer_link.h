#pragma once

#include "platform/printer_link.h"
#include "support/stand_in_printer.h"

#include <QLocalSocket>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <memory>

// The printer link over a local stream socket to a stand-in printer: the
// paired devices come from a list, and a connection to any of them reaches
// the stand-in. It comes up once the stand-in has taken it. Switches make
// Bluetooth off, the permission refused, the link unavailable at chosen
// operations, or the disconnection fail. Every operation is logged by name.
class TestPrinterLink final : public PrinterLink {
  public:
    enum class Operation { Permission, BluetoothOn, Disconnect, Paired, Connect, Status, Write };

    explicit TestPrinterLink(StandInPrinter& printer);
    ~TestPrinterLink() override;

    QList<PairedPrinter> paired;
    bool bluetoothOn = true;
    bool permissionGranted = true;
    QSet<Operation> unavailableAt;
    // Which disconnections fail, counted from 1.
    QSet<int> failingDisconnects;
    std::chrono::milliseconds connectLimit{15000};
    std::chrono::milliseconds writeLimit{30000};

    // "disconnect", "connect AA:BB:CC:DD:EE:FF", "write 120", ...
    QStringList log;

    QCoro::Task<bool> isPermissionGranted() override;
    QCoro::Task<bool> isBluetoothOn() override;
    QCoro::Task<> disconnect() override;
    QCoro::Task<QList<PairedPrinter>> pairedDevices() override;
    QCoro::Task<bool> connect(QString address) override;
    QCoro::Task<bool> isConnected() override;
    QCoro::Task<bool> write(QByteArray bytes) override;

    static const QString kDisconnectFailure;

  private:
    struct LaterDelete {
        void operator()(QLocalSocket* socket) const;
    };

    void enter(Operation operation, const QString& entry);

    StandInPrinter& m_printer;
    int m_disconnects = 0;
    std::unique_ptr<QLocalSocket, LaterDelete> m_socket;
};
