#pragma once

#include "platform/bluetooth_printer_directory.h"

// Paired printers in memory, for tests; can be told to fail like a broken
// Bluetooth service.
class MemoryPrinterDirectory final : public BluetoothPrinterDirectory {
  public:
    QList<PairedPrinter> printers;
    bool fail = false;
    int calls = 0;

    QCoro::Task<QList<PairedPrinter>> pairedPrinters() override;
};
