#pragma once

#include "platform/bluez_object_manager.h"
#include "platform/bluez_printer_directory.h"
#include "platform/printer_link.h"

#include <QBluetoothSocket>
#include <QDBusConnection>

#include <chrono>
#include <memory>

// The printer link over QtBluetooth: at most one RFCOMM connection, to the
// printer's Serial Port service. Bluetooth counts as switched on while BlueZ
// has a powered adapter; the paired devices are BlueZ's. A desktop system
// asks no Bluetooth permission. The link is unavailable where QtBluetooth
// cannot make an RFCOMM socket.
class BluetoothRfcommLink final : public PrinterLink {
  public:
    // A printer that never answers, or stops reading (paper out), would
    // otherwise hold the link for good.
    struct Limits {
        std::chrono::milliseconds connect{15000};
        std::chrono::milliseconds write{30000};
    };

    // The one link of the process, to BlueZ on the system bus.
    static BluetoothRfcommLink& instance();

    BluetoothRfcommLink(QDBusConnection connection, QString service, Limits limits);
    ~BluetoothRfcommLink() override;
    BluetoothRfcommLink(const BluetoothRfcommLink&) = delete;
    BluetoothRfcommLink& operator=(const BluetoothRfcommLink&) = delete;

    QCoro::Task<bool> isPermissionGranted() override;
    QCoro::Task<bool> isBluetoothOn() override;
    QCoro::Task<> disconnect() override;
    QCoro::Task<QList<PairedPrinter>> pairedDevices() override;
    QCoro::Task<bool> connect(QString address) override;
    QCoro::Task<bool> isConnected() override;
    QCoro::Task<bool> write(QByteArray bytes) override;

  private:
    struct LaterDelete {
        void operator()(QBluetoothSocket* socket) const;
    };
    using Socket = std::unique_ptr<QBluetoothSocket, LaterDelete>;

    BluezObjectManager m_bluez;
    BluezPrinterDirectory m_directory;
    Limits m_limits;
    Socket m_socket;
};
