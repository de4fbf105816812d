#include "platform/memory_printer_directory.h"

QCoro::Task<QList<PairedPrinter>> MemoryPrinterDirectory::pairedPrinters() {
    ++calls;
    if (fail) {
        throw PrinterDirectoryError(
            QStringLiteral("Não foi possível listar impressoras emparelhadas."));
    }
    // A copy: QCoro moves from whatever lvalue is co_returned.
    co_return QList<PairedPrinter>(printers);
}
