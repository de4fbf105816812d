/*
 * Asks BlueZ for its managed objects over D-Bus and flattens the nested answer into one list of
 * interfaces. There are three outcomes that callers must tell apart: no value when there is no bus
 * or no Bluetooth service, BluezError when the service fails or answers in another shape, and
 * otherwise the list, which may be empty.
 */
#include "platform/bluez_object_manager.h"

#include <QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>

const QString BluezObjectManager::kService = QStringLiteral("org.bluez");

namespace {

constexpr int kCallTimeoutMs = 10000;

const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
// A map from object path to a map from interface name to a map of property names and variants;
// flatten() relies on exactly this nesting.
const QString kManagedObjectsSignature = QStringLiteral("a{oa{sa{sv}}}");

// No Bluetooth service to ask: none installed or running, or one that could
// not be started. Any other error is a failure of a service that is there.
bool meansNoBluetooth(const QDBusError& error) {
    return error.type() == QDBusError::ServiceUnknown ||
           error.name() == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           error.name().startsWith(QStringLiteral("org.freedesktop.DBus.Error.Spawn."));
}

// Walks the object manager's answer: object path -> interface -> properties.
QList<BluezInterface> flatten(const QDBusArgument& objects) {
    QList<BluezInterface> interfaces;
    objects.beginMap();
    while (!objects.atEnd()) {
        objects.beginMapEntry();
        QDBusObjectPath path;
        objects >> path;
        objects.beginMap();
        while (!objects.atEnd()) {
            objects.beginMapEntry();
            BluezInterface interface;
            // The path is repeated on each entry, so an object with three interfaces gives three
            // entries with the same path, and one with none gives no entry.
            interface.path = path.path();
            // A map entry is read key first, so the name must come before the properties.
            objects >> interface.name >> interface.properties;
            objects.endMapEntry();
            interfaces.append(std::move(interface));
        }
        objects.endMap();
        objects.endMapEntry();
    }
    objects.endMap();
    return interfaces;
}

}  // namespace

BluezObjectManager::BluezObjectManager()
    : BluezObjectManager(QDBusConnection::systemBus(), kService) {}

BluezObjectManager::BluezObjectManager(QDBusConnection connection, QString service)
    : m_connection(std::move(connection)), m_service(std::move(service)) {}

QCoro::Task<std::optional<QList<BluezInterface>>> BluezObjectManager::interfaces() const {
    // Copied before the first wait: the task may outlive a temporary manager.
    const QDBusConnection connection = m_connection;
    if (!connection.isConnected()) {
        co_return std::nullopt;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(
        m_service, QStringLiteral("/"), kObjectManager, QStringLiteral("GetManagedObjects"));
    const QDBusPendingCall pending = connection.asyncCall(call, kCallTimeoutMs);
    // After this wait only locals and file constants are used, so the manager need not exist any
    // more.
    const QDBusMessage reply = co_await qCoro(pending).waitForFinished();
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QDBusError error(reply);
        if (meansNoBluetooth(error)) {
            co_return std::nullopt;
        }
        // Some errors carry no message, and then the D-Bus error name is reported so that the text
        // is not empty.
        throw BluezError(error.message().isEmpty() ? error.name() : error.message());
    }
    // Checked before decoding, because the walk reads types in a fixed order. The match also
    // ensures that there is a first argument to take.
    if (reply.signature() != kManagedObjectsSignature) {
        throw BluezError(QStringLiteral("resposta do Bluetooth ilegível"));
    }
    co_return flatten(reply.arguments().constFirst().value<QDBusArgument>());
}
