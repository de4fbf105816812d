#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One change whose answer never came: the user was told that it may have
// been made, and only the same change made again in the same context goes
// with its request identifier.
struct PosPendingChange {
    // What the change says, without session or identifier (a SHA-256).
    QString change{};
    QString comId{};
    // Where it was made (PosChangeContext): what ends it.
    QString context{};
    // What the screen shows of it ("Café (1 Un)").
    QString what{};
    // When its first answer went missing, in UTC.
    QDateTime lostAt{};

    friend bool operator==(const PosPendingChange&, const PosPendingChange&) = default;
};

// What the screens say of pending changes.
class PosPendingChangeText {
  public:
    PosPendingChangeText() = delete;

    // Shown where the changes can be made again: what they were and since when.
    static QString unconfirmed(const QList<PosPendingChange>& changes);
    // Added to the outcome of a change that went as the repeat of a pending one.
    static const QString kRepeat;
    static QString repeated(const QString& outcome);
};
