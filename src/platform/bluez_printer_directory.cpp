#include "platform/bluez_printer_directory.h"

#include <QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

const QString BluezPrinterDirectory::kService = QStringLiteral("org.bluez");

namespace {

constexpr int kCallTimeoutMs = 10000;

const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kDeviceInterface = QStringLiteral("org.bluez.Device1");
const QString kManagedObjectsSignature = QStringLiteral("a{oa{sa{sv}}}");

// No Bluetooth service to ask: none installed or running, or one that could
// not be started. Any other error is a failure of a service that is there.
bool meansNoBluetooth(const QDBusError& error) {
    return error.type() == QDBusError::ServiceUnknown ||
           error.name() == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           error.name().startsWith(QStringLiteral("org.freedesktop.DBus.Error.Spawn."));
}

QString textProperty(const QVariantMap& properties, const QString& name) {
    const QVariant value = properties.value(name);
    return value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString();
}

std::optional<PairedPrinter> pairedDevice(const QVariantMap& properties) {
    const QVariant paired = properties.value(QStringLiteral("Paired"));
    if (paired.typeId() != QMetaType::Bool || !paired.toBool()) {
        return std::nullopt;
    }
    static const QRegularExpression macAddress(
        QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
    const QString address = textProperty(properties, QStringLiteral("Address"));
    if (!macAddress.match(address).hasMatch()) {
        return std::nullopt;
    }
    QString name = textProperty(properties, QStringLiteral("Name"));
    if (name.isEmpty()) {
        name = textProperty(properties, QStringLiteral("Alias"));
    }
    if (name.isEmpty()) {
        name = address.toUpper();
    }
    return PairedPrinter{name, address.toUpper()};
}

// Walks the object manager's answer: object path -> interface -> properties.
QList<PairedPrinter> pairedDevices(const QDBusArgument& objects) {
    QList<PairedPrinter> devices;
    QSet<QString> seen;
    objects.beginMap();
    while (!objects.atEnd()) {
        objects.beginMapEntry();
        QDBusObjectPath path;
        objects >> path;
        objects.beginMap();
        while (!objects.atEnd()) {
            objects.beginMapEntry();
            QString interface;
            QVariantMap properties;
            objects >> interface >> properties;
            objects.endMapEntry();
            if (interface != kDeviceInterface) {
                continue;
            }
            if (const auto device = pairedDevice(properties);
                device && !seen.contains(device->address)) {
                seen.insert(device->address);
                devices.append(*device);
            }
        }
        objects.endMap();
        objects.endMapEntry();
    }
    objects.endMap();
    std::sort(devices.begin(), devices.end(), [](const PairedPrinter& a, const PairedPrinter& b) {
        const int byName = a.name.compare(b.name, Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : a.address < b.address;
    });
    return devices;
}

}  // namespace

BluezPrinterDirectory::BluezPrinterDirectory()
    : BluezPrinterDirectory(QDBusConnection::systemBus(), kService) {}

BluezPrinterDirectory::BluezPrinterDirectory(QDBusConnection connection, QString service)
    : m_connection(std::move(connection)), m_service(std::move(service)) {}

QCoro::Task<QList<PairedPrinter>> BluezPrinterDirectory::pairedPrinters() {
    if (!m_connection.isConnected()) {
        co_return {};
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(
        m_service, QStringLiteral("/"), kObjectManager, QStringLiteral("GetManagedObjects"));
    const QDBusPendingCall pending = m_connection.asyncCall(call, kCallTimeoutMs);
    const QDBusMessage reply = co_await qCoro(pending).waitForFinished();
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QDBusError error(reply);
        if (meansNoBluetooth(error)) {
            co_return {};
        }
        throw PrinterDirectoryError(
            QStringLiteral("Não foi possível listar impressoras emparelhadas (%1).")
                .arg(error.message().isEmpty() ? error.name() : error.message()));
    }
    if (reply.signature() != kManagedObjectsSignature) {
        throw PrinterDirectoryError(QStringLiteral(
            "Não foi possível listar impressoras emparelhadas (resposta do Bluetooth ilegível)."));
    }
    co_return pairedDevices(reply.arguments().constFirst().value<QDBusArgument>());
}
