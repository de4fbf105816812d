#pragma once

#include "settings/printer_paper_size.h"
#include "settings/printer_type.h"

#include <QString>

// The printer settings of one print job, read afresh for every job.
struct PrinterConfig {
    PrinterType type = PrinterType::bluetooth;
    QString name;          // trimmed; "Bluetooth" when none is set
    QString bluetoothMac;  // trimmed; empty when none is set
    PrinterPaperSize paperSize = PrinterPaperSize::mm58;
};
