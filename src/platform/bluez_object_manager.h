#pragma once

#include "foundation/pos_exception.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// One interface of one object in BlueZ's tree, with its properties.
struct BluezInterface {
    QString path;
    QString name;  // "org.bluez.Device1", "org.bluez.Adapter1", ...
    QVariantMap properties;
};

// BlueZ's object tree, read from its object manager over D-Bus.
class BluezObjectManager {
  public:
    // BlueZ on the system bus.
    BluezObjectManager();
    BluezObjectManager(QDBusConnection connection, QString service);

    // Every interface of every object; nothing when no BlueZ answers (none
    // installed or running). A BlueZ that fails or answers something
    // unreadable raises BluezError, whose message says what went wrong.
    QCoro::Task<std::optional<QList<BluezInterface>>> interfaces() const;

    static const QString kService;

  private:
    QDBusConnection m_connection;
    QString m_service;
};

class BluezError : public PlainException {
  public:
    using PlainException::PlainException;
};
