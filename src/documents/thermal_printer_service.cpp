/*
 * Prints tickets over Bluetooth. A job reads the printer settings, builds all its bytes and then
 * waits for its turn on the one shared link. During that turn it checks type, permission and
 * radio, reconnects, writes, confirms the connection and disconnects. Each failed check throws a
 * message for the user, which reaches the caller once the link has been released. Invoices and
 * plain text lines differ in how the ticket is built and share the rest.
 */
#include "documents/thermal_printer_service.h"

#include "documents/pos_invoice_portugal_text_formatter.h"
#include "documents/thermal_ticket_builder.h"
#include "foundation/clock.h"
#include "foundation/turn_queue.h"
#include "platform/bluetooth_module.h"
#include "platform/desktop_runtime_permissions.h"

#include <QLoggingCategory>
#include <QStringList>

#include <exception>

using namespace std::chrono_literals;

namespace {

Q_LOGGING_CATEGORY(lcPrinter, "pos.printer")

const QString kNotConfigured = QStringLiteral("Configure a impressora antes de imprimir.");
const QString kIpPrinting = QStringLiteral(
    "Impressao por IP ainda nao esta implementada. Configure uma impressora Bluetooth para "
    "imprimir agora.");
const QString kPermissionRefused = QStringLiteral(
    "Permissao Bluetooth nao autorizada. Autorize a permissao do app nas configuracoes do "
    "Android.");
const QString kBluetoothOff =
    QStringLiteral("Bluetooth desligado. Ative o Bluetooth e tente novamente.");
const QString kNotConnected = QStringLiteral("A conexao Bluetooth nao ficou ativa apos conectar.");
const QString kWriteFailed =
    QStringLiteral("A conexao abriu, mas o envio dos bytes ESC/POS falhou.");
const QString kLinkMissing = QStringLiteral(
    "Plugin de impressao Bluetooth nao carregado. Feche o app, desinstale do celular e instale "
    "novamente; depois abra o app.");

[[noreturn]] void fail(const QString& message) {
    // Being noreturn, it can end a function that must yield a value, as the printer search below
    // does.
    throw PlainException(message);
}

// The one link is shared by every job of the process: a job that disconnected
// it in the middle of another's write would cut that ticket.
TurnQueue& printJobs() {
    static TurnQueue queue;
    return queue;
}

}  // namespace

// Link and permissions are held as plain pointers to objects that live as long as the process, so
// copying the service copies no connection.
ThermalPrinterService::ThermalPrinterService()
    : m_config(), m_link(&BluetoothModule::printerLink()), m_permissions([] {
          static DesktopRuntimePermissions desktop;
          return &desktop;
      }()) {}

// Neither object is owned: both must outlive this service and the jobs it has started.
ThermalPrinterService::ThermalPrinterService(ConfigService config, PrinterLink& link,
                                             RuntimePermissions& permissions)
    : m_config(std::move(config)), m_link(&link), m_permissions(&permissions) {}

QCoro::Task<> ThermalPrinterService::printInvoice(PosInvoice invoice,
                                                  PosDocumentLanguage language) const {
    // Copied before the first wait: the task may outlive a temporary service.
    const ThermalPrinterService self = *this;
    // Comes before the settings and the link, so a refused invoice neither waits for its turn nor
    // touches the printer.
    PosInvoicePortugalTextFormatter::validateFiscalPrint(invoice);
    const PrinterConfig config = co_await _loadPrinterConfig(self.m_config);
    // The ticket is complete before the job queues. An error while building it leaves the link
    // alone and holds up no other job.
    QByteArray ticket =
        ThermalTicketBuilder::_buildInvoiceTicket(invoice, config.paperSize, language);
    co_await _connectAndWrite(std::move(ticket), config, *self.m_link, *self.m_permissions);
}

QCoro::Task<> ThermalPrinterService::printTextLines(QList<QString> lines) const {
    const ThermalPrinterService self = *this;
    const PrinterConfig config = co_await _loadPrinterConfig(self.m_config);
    QByteArray ticket = ThermalTicketBuilder::_buildTextTicket(lines, config.paperSize);
    co_await _connectAndWrite(std::move(ticket), config, *self.m_link, *self.m_permissions);
}

QCoro::Task<int> ThermalPrinterService::configuredTextLineWidth() const {
    // Fails like a print when no complete configuration is stored. Nothing of the service is used
    // after this wait, so no copy is taken here.
    const PrinterConfig config = co_await _loadPrinterConfig(m_config);
    co_return config.paperSize == PrinterPaperSize::mm80 ? 48 : 42;
}

// The service is taken by value, so the coroutine keeps its own copy through the wait.
QCoro::Task<PrinterConfig> ThermalPrinterService::_loadPrinterConfig(ConfigService service) {
    const std::optional<AppConfig> stored = co_await service.load();
    if (!stored || !stored->isComplete()) {
        fail(kNotConfigured);
    }
    PrinterConfig config;
    config.type = stored->printerType();
    config.name = stored->bluetoothPrinterName().value_or(QString()).trimmed();
    // The name serves the error messages; the printer itself is found by its MAC address. A name
    // of blanks also ends up as "Bluetooth".
    if (config.name.isEmpty()) {
        config.name = QStringLiteral("Bluetooth");
    }
    config.bluetoothMac = stored->bluetoothPrinterMac().value_or(QString()).trimmed();
    config.paperSize = stored->printerPaperSize();
    co_return config;
}

QCoro::Task<> ThermalPrinterService::_connectAndWrite(QByteArray ticket, PrinterConfig config,
                                                      PrinterLink& link,
                                                      RuntimePermissions& permissions) {
    auto waiting = printJobs().wait();
    // Held to the end of the function, so the turn covers the final disconnect too. Released
    // earlier, the next job could connect and then be cut off by it.
    const TurnQueue::Turn turn = co_await waiting;
    std::exception_ptr failure;
    try {
        // The checks sit inside the try so that their failures take the same way out, through the
        // disconnect below.
        if (config.type != PrinterType::bluetooth) {
            fail(kIpPrinting);
        }
        if (!co_await _ensureBluetoothPermission(link, permissions)) {
            fail(kPermissionRefused);
        }
        if (!co_await link.isBluetoothOn()) {
            fail(kBluetoothOff);
        }
        // Each job starts from a closed link: a connection left open, perhaps to another printer,
        // is dropped, and the pause keeps the new connect from following at once.
        co_await link.disconnect();
        co_await delay(500ms);
        const QString address = co_await _findPairedPrinterMac(link, config.bluetoothMac);
        if (!co_await link.connect(address)) {
            fail(QStringLiteral("Nao foi possivel conectar na impressora %1 (%2). Verifique se "
                                "ela esta ligada, pareada e sem outro app conectado.")
                     .arg(config.name, address));
        }
        // A connect that reports success is not taken as proof; the link must also say it is
        // connected before bytes are sent.
        if (!co_await link.isConnected()) {
            fail(kNotConnected);
        }
        if (!co_await link.write(std::move(ticket))) {
            fail(kWriteFailed);
        }
        // A successful write means the link took the bytes. Without this pause the check and the
        // disconnect would follow immediately, while the ticket may still be on its way.
        co_await delay(1200ms);
        // A printer that dropped the connection meanwhile may have printed
        // none of what it took.
        if (!co_await link.isConnected()) {
            fail(kWriteFailed);
        }
    } catch (const PrinterLinkUnavailable&) {
        failure = std::make_exception_ptr(PlainException(kLinkMissing));
    } catch (...) {
        // Stored and not handled here, because a coroutine cannot wait inside a catch block and
        // the disconnect has to be awaited.
        failure = std::current_exception();
    }
    // Always disconnected. Its failure changes nothing: after a written ticket
    // the job has printed (a retry would print the document twice), and after
    // a failure that failure is what the user needs to read.
    std::exception_ptr disconnection;
    // An unavailable link is passed over without a log entry, as there is no connection to close.
    // Other errors are kept for the log.
    try {
        co_await link.disconnect();
    } catch (const PrinterLinkUnavailable&) {
    } catch (...) {
        disconnection = std::current_exception();
    }
    if (disconnection) {
        try {
            std::rethrow_exception(disconnection);
        } catch (const std::exception& error) {
            qCWarning(lcPrinter) << "Disconnecting the printer failed:" << userTextOf(error);
        } catch (...) {
            qCWarning(lcPrinter) << "Disconnecting the printer failed";
        }
    }
    // Thrown last, so the caller hears of the failure after the disconnect has been tried.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<bool> ThermalPrinterService::_ensureBluetoothPermission(
    PrinterLink& link, RuntimePermissions& permissions) {
    // Connecting and scanning are separate permissions and both are needed; if either is missing,
    // both are requested together.
    if (co_await link.isPermissionGranted() && co_await permissions.isBluetoothScanGranted()) {
        co_return true;
    }
    const BluetoothPermissionAnswer answer = co_await permissions.requestBluetoothConnectAndScan();
    if (answer.connectGranted && answer.scanGranted) {
        // The link is asked once more after the user agreed, and its answer decides.
        co_return co_await link.isPermissionGranted();
    }
    co_return false;
}

QCoro::Task<QString> ThermalPrinterService::_findPairedPrinterMac(PrinterLink& link,
                                                                  QString configured) {
    const QList<PairedPrinter> devices = co_await link.pairedDevices();
    const QString wanted = _normalizeMac(configured);
    for (const PairedPrinter& device : devices) {
        // Compared without separators and case, but the device's own spelling is returned, since
        // that is the form the link listed. The first match wins.
        if (_normalizeMac(device.address) == wanted) {
            co_return device.address;
        }
    }
    QStringList listed;
    for (const PairedPrinter& device : devices) {
        listed.append(QStringLiteral("%1 (%2)").arg(device.name, device.address));
    }
    // Lists what is paired so the user can spot a wrong setting. Both values go into one arg()
    // call, so a "%2" inside a device name is not replaced in turn.
    fail(QStringLiteral("Impressora configurada (%1) nao encontrada nos dispositivos pareados. "
                        "Pareados: %2.")
             .arg(configured,
                  listed.isEmpty() ? QStringLiteral("nenhum") : listed.join(QStringLiteral(", "))));
}

QString ThermalPrinterService::_normalizeMac(const QString& address) {
    // "aa-bb-cc-00-11-22" and "AA:BB:CC:00:11:22" both become "AABBCC001122". Blanks are not
    // removed; the configured address was trimmed when it was loaded.
    QString normalized = address;
    normalized.remove(u':').remove(u'-');
    return normalized.toUpper();
}
