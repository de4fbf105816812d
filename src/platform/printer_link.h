#pragma once

#include "foundation/pos_exception.h"
#include "platform/paired_printer.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

// The process's link to a Bluetooth ticket printer: one connection at a time,
// shared by every print job. Any operation may raise PrinterLinkUnavailable
// when the running application cannot reach printers at all.
class PrinterLink {
  public:
    virtual ~PrinterLink() = default;

    // Whether the application may use Bluetooth.
    virtual QCoro::Task<bool> isPermissionGranted() = 0;
    virtual QCoro::Task<bool> isBluetoothOn() = 0;
    // Drops the connection held, if any.
    virtual QCoro::Task<> disconnect() = 0;
    virtual QCoro::Task<QList<PairedPrinter>> pairedDevices() = 0;
    // Answers whether a connection to the device at that address came up.
    virtual QCoro::Task<bool> connect(QString address) = 0;
    virtual QCoro::Task<bool> isConnected() = 0;
    // Answers yes once the printer's side of the link has taken every byte.
    virtual QCoro::Task<bool> write(QByteArray bytes) = 0;
};

// The running application has no way to reach Bluetooth printers.
class PrinterLinkUnavailable : public PlainException {
  public:
    using PlainException::PlainException;
};
