#pragma once

#include "foundation/pos_exception.h"
#include "platform/paired_printer.h"

#include <QCoroTask>
#include <QList>

// The printers the device is paired with over Bluetooth. A device without a
// Bluetooth service or adapter has none; a service that fails or answers
// something unreadable raises PrinterDirectoryError.
class BluetoothPrinterDirectory {
  public:
    virtual ~BluetoothPrinterDirectory() = default;

    virtual QCoro::Task<QList<PairedPrinter>> pairedPrinters() = 0;
};

class PrinterDirectoryError : public PlainException {
  public:
    using PlainException::PlainException;
};
