#pragma once

#include "settings/global_data.h"

#include <QHash>
#include <QString>

#include <memory>

// The changes whose answer never came, each under its content: the same
// change sent again goes with the lost one's request identifier, so that a
// server that keeps identifiers carries it out once. Kept in memory for the
// life of the process, as the request counter is, and used on the
// user-interface thread only.
class PosPendingChanges {
  public:
    // The one every screen shares, so a repeat from a screen opened anew is known too.
    static std::shared_ptr<PosPendingChanges> shared();

    // The identifier the change goes with: the lost one's while it is
    // pending, a new one otherwise.
    QString comIdFor(const QString& change, const GlobalData& session) const;
    // The change went with comId and its outcome is not known.
    void keep(const QString& change, const QString& comId);
    // The server answered the change: its next sending is a change of its own.
    void settle(const QString& change);
    bool isPending(const QString& change) const { return m_comIds.contains(change); }

  private:
    QHash<QString, QString> m_comIds;
};
