#include "client/pos_pending_changes.h"

#include "client/pos_service.h"

std::shared_ptr<PosPendingChanges> PosPendingChanges::shared() {
    static const auto changes = std::make_shared<PosPendingChanges>();
    return changes;
}

QString PosPendingChanges::comIdFor(const QString& change, const GlobalData& session) const {
    const auto pending = m_comIds.constFind(change);
    return pending != m_comIds.constEnd() ? *pending : PosService::newComId(session);
}

void PosPendingChanges::keep(const QString& change, const QString& comId) {
    m_comIds.insert(change, comId);
}

void PosPendingChanges::settle(const QString& change) {
    m_comIds.remove(change);
}
