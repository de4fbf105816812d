#pragma once

#include "platform/bluetooth_printer_directory.h"
#include "platform/bluez_object_manager.h"

#include <QDBusConnection>
#include <QString>

// The paired devices that BlueZ knows, read from its object manager: every
// object with a "org.bluez.Device1" interface whose "Paired" is true. Listed by
// name, one entry per address (a device paired on two adapters shows once).
class BluezPrinterDirectory final : public BluetoothPrinterDirectory {
  public:
    // BlueZ on the system bus.
    BluezPrinterDirectory() = default;
    BluezPrinterDirectory(QDBusConnection connection, QString service);

    QCoro::Task<QList<PairedPrinter>> pairedPrinters() override;

    static const QString kService;

  private:
    BluezObjectManager m_bluez;
};
