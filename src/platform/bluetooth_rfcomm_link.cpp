/*
 * Carries print data to a paired printer over an RFCOMM socket, and asks BlueZ over D-Bus for the
 * adapter state and the paired devices. A job connects first and then writes; both work on the one
 * socket held here, and a new connect drops the previous one. An attempt in progress lives in a
 * local socket and is stored only once connected, so the other operations never see it half open.
 */
#include "platform/bluetooth_rfcomm_link.h"

#include "foundation/signal_wait.h"
#include "platform/ticket_stream_writer.h"

#include <QBluetoothAddress>
#include <QBluetoothUuid>

#include <algorithm>

namespace {

const QString kAdapterInterface = QStringLiteral("org.bluez.Adapter1");

[[noreturn]] void raiseUnavailable() {
    throw PrinterLinkUnavailable(
        QStringLiteral("O QtBluetooth nao cria ligacoes RFCOMM nesta plataforma."));
}

}  // namespace

void BluetoothRfcommLink::LaterDelete::operator()(QBluetoothSocket* socket) const {
    // Never deleted on the spot: a job may be running inside one of its signals.
    socket->abort();
    socket->deleteLater();
}

BluetoothRfcommLink& BluetoothRfcommLink::instance() {
    // Never destroyed: it may hold a socket until the process ends.
    static auto* const link =
        new BluetoothRfcommLink(QDBusConnection::systemBus(), BluezObjectManager::kService, {});
    return *link;
}

BluetoothRfcommLink::BluetoothRfcommLink(QDBusConnection connection, QString service, Limits limits)
    : m_bluez(connection, service), m_directory(connection, service), m_limits(limits) {}

BluetoothRfcommLink::~BluetoothRfcommLink() = default;

QCoro::Task<bool> BluetoothRfcommLink::isPermissionGranted() {
    co_return true;
}

QCoro::Task<bool> BluetoothRfcommLink::isBluetoothOn() {
    std::optional<QList<BluezInterface>> interfaces;
    try {
        interfaces = co_await m_bluez.interfaces();
    } catch (const BluezError& error) {
        throw PlainException(QStringLiteral("Nao foi possivel ler o estado do Bluetooth (%1).")
                                 .arg(error.message()));
    }
    // No Bluetooth service counts as switched off, while a service that fails raises the exception
    // above.
    if (!interfaces) {
        co_return false;
    }
    co_return std::any_of(interfaces->cbegin(), interfaces->cend(), [](const BluezInterface& i) {
        // A missing property gives an invalid variant, which the type test rejects. One powered
        // adapter among several is enough.
        const QVariant powered = i.properties.value(QStringLiteral("Powered"));
        return i.name == kAdapterInterface && powered.typeId() == QMetaType::Bool &&
               powered.toBool();
    });
}

QCoro::Task<> BluetoothRfcommLink::disconnect() {
    m_socket.reset();
    co_return;
}

QCoro::Task<QList<PairedPrinter>> BluetoothRfcommLink::pairedDevices() {
    co_return co_await m_directory.pairedPrinters();
}

QCoro::Task<bool> BluetoothRfcommLink::connect(QString address) {
    // The old connection goes first, so even a failed attempt, or an address that cannot be read,
    // leaves the link disconnected.
    m_socket.reset();
    Socket socket(new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol));
    // A socket that did not take the RFCOMM type shows that the platform has no support for it,
    // which is raised rather than answered with false like an unreachable printer.
    if (socket->socketType() != QBluetoothServiceInfo::RfcommProtocol) {
        raiseUnavailable();
    }
    const QBluetoothAddress device(address);
    if (device.isNull()) {
        co_return false;
    }
    // A socket in error is done with; closing it ends any wait on it.
    QObject::connect(socket.get(), &QBluetoothSocket::errorOccurred, socket.get(),
                     &QBluetoothSocket::abort, Qt::QueuedConnection);
    // The wait is set up before connecting so that no early signal is missed. Signals only wake
    // the loop; the socket's state and error decide the outcome.
    SignalWait wait(m_limits.connect);
    wait.wakeOn(socket.get(), &QBluetoothSocket::stateChanged);
    wait.wakeOn(socket.get(), &QBluetoothSocket::errorOccurred);
    socket->connectToService(device, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    while (socket->state() != QBluetoothSocket::SocketState::ConnectedState) {
        if (socket->error() == QBluetoothSocket::SocketError::UnsupportedProtocolError) {
            raiseUnavailable();
        }
        // Back to unconnected means that the attempt failed. Leaving here also aborts the local
        // socket through its deleter.
        if (socket->state() == QBluetoothSocket::SocketState::UnconnectedState || wait.expired()) {
            co_return false;
        }
        co_await wait.next();
    }
    m_socket = std::move(socket);
    co_return true;
}

QCoro::Task<bool> BluetoothRfcommLink::isConnected() {
    co_return m_socket && m_socket->state() == QBluetoothSocket::SocketState::ConnectedState;
}

QCoro::Task<bool> BluetoothRfcommLink::write(QByteArray bytes) {
    // Answers false without sending when there is no live connection; the caller must connect
    // again, as nothing here reconnects.
    if (!m_socket || m_socket->state() != QBluetoothSocket::SocketState::ConnectedState) {
        co_return false;
    }
    co_return co_await TicketStreamWriter::write(*m_socket, m_socket->socketDescriptor(),
                                                 std::move(bytes), m_limits.write);
}
