/*
 * Words the notices about pending changes: one text that names them with the time of the earliest
 * loss, and a remark added to the outcome of a repeat.
 */
#include "client/pos_pending_change.h"

#include "foundation/clock.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The local time of the loss; with its day when that was not today.
QString whenText(const QDateTime& lostAt) {
    // Converted before the dates are compared, so that the day is the local one and not the UTC
    // one.
    const QDateTime local = lostAt.toLocalTime();
    const bool today = local.date() == Clock::instance().nowLocal().date();
    return local.toString(today ? u"HH:mm"_s : u"dd/MM HH:mm"_s);
}

}  // namespace

const QString PosPendingChangeText::kRepeat = u"Era a repetição de um pedido por confirmar."_s;

QString PosPendingChangeText::unconfirmed(const QList<PosPendingChange>& changes) {
    if (changes.isEmpty()) {
        return {};
    }
    // The earliest time is searched for, so the list may come in any order.
    QDateTime first = changes.first().lostAt;
    QStringList whats;
    for (const PosPendingChange& change : changes) {
        first = std::min(first, change.lostAt);
        whats.append(change.what);
    }
    return u"Por confirmar desde as "_s + whenText(first) + u": "_s + whats.join(u"; "_s) +
           u". Repeti-lo não o faz duas vezes."_s;
}

QString PosPendingChangeText::repeated(const QString& outcome) {
    return outcome + u' ' + kRepeat;
}
