/*
 * Answers GetManagedObjects over the real session bus with whatever the test has scripted.
 * StandInBluezService puts the object at "/" on the process's shared connection and opens a second
 * connection for the client side. handleMessage() reads the scripted answer at each call, so a
 * test can change it between calls.
 */
#include "support/stand_in_bluez.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusMetaType>

// Both map types are needed, as one is nested in the other; without them QtDBus cannot marshal the
// objects in a reply.
void StandInBluez::registerTypes() {
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<ManagedObjects>();
}

bool StandInBluez::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.interface() != u"org.freedesktop.DBus.ObjectManager" ||
        message.member() != u"GetManagedObjects") {
        // False leaves the message to QtDBus as unhandled, and it does not add to calls.
        return false;
    }
    ++calls;
    switch (answer) {
        case Answer::Objects:
            connection.send(message.createReply(QVariant::fromValue(objects)));
            break;
        case Answer::AccessDenied:
            connection.send(
                message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("Not allowed")));
            break;
        case Answer::WrongShape:
            connection.send(message.createReply(QStringLiteral("no objects here")));
            break;
    }
    return true;
}

StandInBluezService::StandInBluezService(const QString& connectionName)
    : m_connectionName(connectionName) {
    StandInBluez::registerTypes();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    m_service = QStringLiteral("org.daduvi.test.bluez%1").arg(QCoreApplication::applicationPid());
    // Any step that fails returns early and leaves m_up false. The process id in the name keeps
    // test programs running side by side apart.
    if (!bus.registerService(m_service) ||
        !bus.registerVirtualObject(QStringLiteral("/"), &m_bluez)) {
        return;
    }
    m_client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
    m_up = m_client.isConnected();
}

StandInBluezService::~StandInBluezService() {
    // The shared session connection outlives this object, so the path and the name are given back
    // for a later instance in the same process.
    QDBusConnection::disconnectFromBus(m_connectionName);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        bus.unregisterObject(QStringLiteral("/"));
        bus.unregisterService(m_service);
    }
}
