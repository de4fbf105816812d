#include "platform/bluetooth_module.h"

#include "platform/printer_link.h"
#include "platform/program_module.h"

namespace {

using LinkFunction = PrinterLink* (*)();

// A link that reaches no printer.
class AbsentLink final : public PrinterLink {
  public:
    // The throw happens inside a coroutine, so the caller gets the exception when it awaits the
    // task, not when it makes the call.
    QCoro::Task<bool> isPermissionGranted() override { co_return unavailable<bool>(); }
    QCoro::Task<bool> isBluetoothOn() override { co_return unavailable<bool>(); }
    // Ending or querying a connection does not throw here: with no link there is nothing to close
    // and the answer is plainly no.
    QCoro::Task<> disconnect() override { co_return; }
    QCoro::Task<QList<PairedPrinter>> pairedDevices() override {
        co_return unavailable<QList<PairedPrinter>>();
    }
    QCoro::Task<bool> connect(QString) override { co_return unavailable<bool>(); }
    QCoro::Task<bool> isConnected() override { co_return false; }
    QCoro::Task<bool> write(QByteArray) override { co_return unavailable<bool>(); }

  private:
    template <typename T>
    [[noreturn]] static T unavailable() {
        throw PrinterLinkUnavailable(
            QStringLiteral("A impressao por Bluetooth nao esta disponivel nesta instalacao."));
    }
};

}  // namespace

PrinterLink& BluetoothModule::printerLink() {
    static PrinterLink* const link = [] {
        const auto make = reinterpret_cast<LinkFunction>(
            ProgramModule(QStringLiteral(POS_BLUETOOTH_MODULE_NAME),
                          QStringLiteral(POS_BLUETOOTH_MODULE))
                .function("posBluetoothLink",
                          QStringLiteral("Tickets cannot be printed over Bluetooth:")));
        if (make) {
            return make();
        }
        // Static, because the returned pointer is kept after this lambda ends.
        static AbsentLink absent;
        return static_cast<PrinterLink*>(&absent);
    }();
    return *link;
}
