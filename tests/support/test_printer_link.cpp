#include "support/test_printer_link.h"

#include "platform/ticket_stream_writer.h"

#include "foundation/signal_wait.h"

#include <algorithm>

const QString TestPrinterLink::kDisconnectFailure =
    QStringLiteral("A ligacao de teste falhou ao desligar.");

// abort() closes at once, without waiting for unsent bytes. The deletion is left to the event loop
// because the socket may be let go while one of its own signals is still being handled.
void TestPrinterLink::LaterDelete::operator()(QLocalSocket* socket) const {
    socket->abort();
    socket->deleteLater();
}

TestPrinterLink::TestPrinterLink(StandInPrinter& printer) : m_printer(printer) {}

TestPrinterLink::~TestPrinterLink() = default;

// The entry is logged before the throw, so an operation refused as unavailable still appears in
// the log.
void TestPrinterLink::enter(Operation operation, const QString& entry) {
    log.append(entry);
    if (unavailableAt.contains(operation)) {
        throw PrinterLinkUnavailable(QStringLiteral("A ligacao de teste nao esta disponivel."));
    }
}

QCoro::Task<bool> TestPrinterLink::isPermissionGranted() {
    enter(Operation::Permission, QStringLiteral("permission"));
    co_return permissionGranted;
}

QCoro::Task<bool> TestPrinterLink::isBluetoothOn() {
    enter(Operation::BluetoothOn, QStringLiteral("bluetooth on"));
    co_return bluetoothOn;
}

QCoro::Task<> TestPrinterLink::disconnect() {
    enter(Operation::Disconnect, QStringLiteral("disconnect"));
    // The socket goes before the failure is raised, so a disconnection that throws has closed the
    // link all the same.
    m_socket.reset();
    // With failingDisconnects {2} the first call succeeds and the second throws. A call stopped in
    // enter() is not counted.
    if (failingDisconnects.contains(++m_disconnects)) {
        throw PlainException(kDisconnectFailure);
    }
    co_return;
}

QCoro::Task<QList<PairedPrinter>> TestPrinterLink::pairedDevices() {
    enter(Operation::Paired, QStringLiteral("paired"));
    co_return QList<PairedPrinter>(paired);
}

QCoro::Task<bool> TestPrinterLink::connect(QString address) {
    enter(Operation::Connect, QStringLiteral("connect ") + address);
    // Any earlier connection is dropped first, even when the address then proves unknown.
    m_socket.reset();
    const bool known = std::any_of(paired.cbegin(), paired.cend(),
                                   [&](const PairedPrinter& p) { return p.address == address; });
    if (!known) {
        co_return false;
    }
    std::unique_ptr<QLocalSocket, LaterDelete> socket(new QLocalSocket);
    // Count and wake-ups are set up before connecting, so a connection taken at once is not
    // missed. If the count was 3, the loop ends as soon as it differs from 3.
    const int taken = m_printer.connectionCount();
    SignalWait wait(connectLimit);
    wait.wakeOn(&m_printer, &StandInPrinter::connectionTaken);
    wait.wakeOn(socket.get(), &QLocalSocket::stateChanged);
    socket->connectToServer(m_printer.serverName());
    // Up once the printer has taken it, as an RFCOMM connection is up once
    // the device has answered.
    while (m_printer.connectionCount() == taken) {
        // Reached after each wake-up: a refused connection or a spent limit gives false, and the
        // local socket is then closed by LaterDelete.
        if (socket->state() == QLocalSocket::UnconnectedState || wait.expired()) {
            co_return false;
        }
        co_await wait.next();
    }
    // Only a connection the printer has taken becomes the link's socket.
    m_socket = std::move(socket);
    co_return true;
}

QCoro::Task<bool> TestPrinterLink::isConnected() {
    enter(Operation::Status, QStringLiteral("status"));
    if (!m_socket) {
        co_return false;
    }
    // A look at the socket without waiting: a printer that closed at once has
    // already said so.
    m_socket->waitForReadyRead(0);
    co_return m_socket->state() == QLocalSocket::ConnectedState;
}

QCoro::Task<bool> TestPrinterLink::write(QByteArray bytes) {
    enter(Operation::Write, QStringLiteral("write %1").arg(bytes.size()));
    // Writing without a live connection is an ordinary false, not an exception.
    if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState) {
        co_return false;
    }
    co_return co_await TicketStreamWriter::write(*m_socket, m_socket->socketDescriptor(),
                                                 std::move(bytes), writeLimit);
}
