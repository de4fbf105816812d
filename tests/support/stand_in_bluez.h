#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// BlueZ's object manager as a test scripts it: answers GetManagedObjects with
// the objects given, with an error, or with a reply of the wrong shape.
class StandInBluez final : public QDBusVirtualObject {
  public:
    using Properties = QVariantMap;
    using Interfaces = QMap<QString, Properties>;
    using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

    enum class Answer { Objects, AccessDenied, WrongShape };

    Answer answer = Answer::Objects;
    ManagedObjects objects;
    int calls = 0;

    // Registers the D-Bus types of the answer; once per process.
    static void registerTypes();

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
};

Q_DECLARE_METATYPE(StandInBluez::Interfaces)
Q_DECLARE_METATYPE(StandInBluez::ManagedObjects)

// The stand-in on the session bus under a name of its own, and a second
// connection to ask it over, as a client would ask BlueZ. Skips nothing
// itself: the test checks isUp() (no session bus outside scripts/test-session).
class StandInBluezService {
  public:
    explicit StandInBluezService(const QString& connectionName);
    ~StandInBluezService();
    StandInBluezService(const StandInBluezService&) = delete;
    StandInBluezService& operator=(const StandInBluezService&) = delete;

    bool isUp() const { return m_up; }
    StandInBluez& bluez() { return m_bluez; }
    const QString& service() const { return m_service; }
    QDBusConnection client() const { return m_client; }

  private:
    StandInBluez m_bluez;
    QString m_service;
    QString m_connectionName;
    QDBusConnection m_client{QString()};
    bool m_up = false;
};

inline QDBusObjectPath bluezPath(const char* text) {
    return QDBusObjectPath(QString::fromLatin1(text));
}
