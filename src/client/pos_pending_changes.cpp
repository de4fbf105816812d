/*
 * Keeps the unanswered changes in memory, one shelf per store key, and mirrors each shelf as JSON
 * in the secure store. Finding, listing and keeping go through open, which merges the stored list
 * into the shelf and drops what has expired. Settling and ending go through drop, which reads
 * nothing and leaves its predicate for a later open while the list is unread. Both store their
 * result through write, which does nothing until the stored list has been read.
 */
#include "client/pos_pending_changes.h"

#include "client/pos_change_context.h"
#include "foundation/clock.h"
#include "platform/keychain_secure_store.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Ends = std::function<bool(const PosPendingChange&)>;

// The list of one server, terminal and user, as this process knows it.
struct Shelf {
    // The stored list has been read (or there was none): only then is it written.
    bool read = false;
    // At most one record per change text: keepChange removes the old one and open skips texts it
    // already has.
    QList<PosPendingChange> changes;
    // What was settled or ended while the stored list could not be read,
    // for its records once it can.
    QList<Ends> endedUnread;
    bool writing = false;
    // Changed while a write ran: written once more.
    bool changedWhileWriting = false;
    // The last write failed: tried again at the next use.
    bool unwritten = false;
};

QString sha256Hex(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QDateTime nowUtc() {
    return Clock::instance().nowLocal().toUTC();
}

// A record without a valid time counts as expired. One lost on Monday at 10:00 UTC still stands on
// Tuesday at 10:00 and goes right after, as the comparison is strict.
bool expired(const PosPendingChange& change, const QDateTime& now) {
    return !change.lostAt.isValid() ||
           change.lostAt.addSecs(std::chrono::seconds(PosPendingChanges::kKeptFor).count()) < now;
}

QString encode(const QList<PosPendingChange>& changes) {
    QJsonArray list;
    for (const PosPendingChange& change : changes) {
        list.append(QJsonObject{
            {u"change"_s, change.change},
            {u"comId"_s, change.comId},
            {u"context"_s, change.context},
            {u"what"_s, change.what},
            {u"lostAt"_s, change.lostAt.toUTC().toString(Qt::ISODateWithMs)},
        });
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// A list that is no JSON array holds nothing; a record without its change,
// identifier or time is left out.
QList<PosPendingChange> decode(const QString& text) {
    // Text that does not parse gives an empty array, which open takes as a list that was read, so
    // the next write replaces it.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    QList<PosPendingChange> changes;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject json = value.toObject();
        PosPendingChange change{
            .change = json.value(u"change").toString(),
            .comId = json.value(u"comId").toString(),
            .context = json.value(u"context").toString(),
            .what = json.value(u"what").toString(),
            .lostAt = QDateTime::fromString(json.value(u"lostAt").toString(), Qt::ISODateWithMs),
        };
        if (!change.change.isEmpty() && !change.comId.isEmpty() && change.lostAt.isValid()) {
            changes.append(std::move(change));
        }
    }
    return changes;
}

}  // namespace

// Each operation holds its own shared_ptr to this, so the store and the shelves outlive a
// suspended coroutine. Shelves are keyed by the store key and stay in the map once made.
struct PosPendingChanges::Shared {
    std::shared_ptr<SecureStore> secrets;
    ConfigService configService;
    std::map<QString, std::shared_ptr<Shelf>> shelves;
};

namespace {

using Shared = PosPendingChanges::Shared;

struct OpenShelf {
    QString key;
    std::shared_ptr<Shelf> shelf;
};

// The server, the terminal and the user: the session's endpoint override, else
// the active server entry, else the session's server path; the configured kind.
QCoro::Task<QString> shelfKey(ConfigService configService, GlobalData session) {
    // A failed load is treated like no configuration: the terminal is then empty and the server
    // comes from the session alone.
    std::optional<AppConfig> config;
    try {
        QCoro::Task<std::optional<AppConfig>> loading = configService.load();
        config = co_await loading;
    } catch (const std::exception&) {
        config.reset();
    }
    QString server = session.caminho();
    if (session.apiOverride()) {
        server = *session.apiOverride();
    } else if (config) {
        server = config->activeApi().apiUrl();
    }
    const QString terminal = config ? valueName(config->terminal()) : QString();
    co_return PosPendingChanges::kKeyPrefix +
        sha256Hex(server + u'|' + terminal + u'|' + session.utilizador());
}

// Writes the shelf's list, one write at a time; a failure leaves it to the next use.
QCoro::Task<> write(std::shared_ptr<Shared> shared, QString key, std::shared_ptr<Shelf> shelf) {
    // Writing before the read would replace stored records not seen yet; open writes the merged
    // list once a read succeeds.
    if (!shelf->read) {
        co_return;
    }
    // This caller returns before its change is stored; the running loop sees the flag and goes
    // round again.
    if (shelf->writing) {
        shelf->changedWhileWriting = true;
        co_return;
    }
    shelf->writing = true;
    // The flag is cleared before the list is encoded. A change made during the wait is missing
    // from that round's text but sets the flag again, so however many come in one wait, a single
    // further round stores them all.
    do {
        shelf->changedWhileWriting = false;
        try {
            // An empty list is stored as no entry at all, which open reads back as an empty list.
            if (shelf->changes.isEmpty()) {
                QCoro::Task<> removing = shared->secrets->remove(key);
                co_await removing;
            } else {
                QCoro::Task<> writing = shared->secrets->write(key, encode(shelf->changes));
                co_await writing;
            }
            shelf->unwritten = false;
        } catch (const std::exception&) {
            shelf->unwritten = true;
        }
    } while (shelf->changedWhileWriting);
    shelf->writing = false;
}

// The shelf of the session, as this process knows it so far.
QCoro::Task<OpenShelf> shelfOf(std::shared_ptr<Shared> shared, GlobalData session) {
    QCoro::Task<QString> keying = shelfKey(shared->configService, std::move(session));
    const QString key = co_await keying;
    // Callers with the same key get the same shelf, and nothing is awaited while this reference
    // into the map is in use.
    std::shared_ptr<Shelf>& slot = shared->shelves[key];
    if (!slot) {
        slot = std::make_shared<Shelf>();
    }
    co_return OpenShelf{key, slot};
}

// The shelf of the session, read from the store the first time it can be;
// what has expired is dropped.
QCoro::Task<OpenShelf> open(std::shared_ptr<Shared> shared, GlobalData session) {
    QCoro::Task<OpenShelf> finding = shelfOf(shared, std::move(session));
    const OpenShelf open = co_await finding;
    const std::shared_ptr<Shelf> shelf = open.shelf;
    // An earlier failed write makes this use write again, even if nothing else changes.
    bool changed = shelf->unwritten;
    if (!shelf->read) {
        // Without a value the read failed, while a store without an entry gives an empty list.
        // After a failure the shelf stays unread, and the next open tries again.
        std::optional<QList<PosPendingChange>> stored;
        try {
            QCoro::Task<std::optional<QString>> reading = shared->secrets->read(open.key);
            const std::optional<QString> text = co_await reading;
            stored = text ? decode(*text) : QList<PosPendingChange>();
        } catch (const std::exception&) {
            stored.reset();
        }
        // Another use may have read it meanwhile: its list stands.
        if (stored && !shelf->read) {
            // Taken before the merge, which adds stored records to changes and would hide whether
            // memory held anything the store lacks.
            const bool ownChanges = !shelf->changes.isEmpty() || !shelf->endedUnread.isEmpty();
            // What memory holds wins over a stored record of the same change, so its identifier
            // stays. The check also sees records appended by this loop, so a duplicate in the
            // stored text is dropped.
            for (const PosPendingChange& record : *stored) {
                const bool known = std::any_of(
                    shelf->changes.cbegin(), shelf->changes.cend(),
                    [&](const PosPendingChange& mine) { return mine.change == record.change; });
                const bool ended =
                    std::any_of(shelf->endedUnread.cbegin(), shelf->endedUnread.cend(),
                                [&](const Ends& ends) { return ends(record); });
                if (!known && !ended) {
                    shelf->changes.append(record);
                }
            }
            changed = changed || ownChanges;
            shelf->endedUnread.clear();
            shelf->read = true;
        }
    }
    const QDateTime now = nowUtc();
    // removeIf must stand first: with changed in front, a true value would skip the dropping of
    // expired records.
    changed =
        shelf->changes.removeIf([&](const PosPendingChange& c) { return expired(c, now); }) > 0 ||
        changed;
    if (changed) {
        QCoro::Task<> writing = write(shared, open.key, shelf);
        co_await writing;
    }
    co_return open;
}

// Settling and ending read nothing: what has not been read yet is ended when it is.
QCoro::Task<> drop(std::shared_ptr<Shared> shared, GlobalData session, Ends ends) {
    QCoro::Task<OpenShelf> finding = shelfOf(shared, std::move(session));
    const OpenShelf open = co_await finding;
    // Memory is cleared at once, even while the store is unread. The predicate is then kept for
    // stored records alone, so a change kept after this call is not ended by it.
    const bool removed = open.shelf->changes.removeIf(ends) > 0;
    if (!open.shelf->read) {
        open.shelf->endedUnread.append(std::move(ends));
        co_return;
    }
    if (removed) {
        QCoro::Task<> writing = write(shared, open.key, open.shelf);
        co_await writing;
    }
}

// Only the change text decides; the record's context is not compared.
QCoro::Task<std::optional<PosPendingChange>> findChange(std::shared_ptr<Shared> shared,
                                                        GlobalData session, QString change) {
    QCoro::Task<OpenShelf> opening = open(shared, std::move(session));
    const OpenShelf open = co_await opening;
    for (const PosPendingChange& pending : open.shelf->changes) {
        if (pending.change == change) {
            co_return pending;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<QList<PosPendingChange>> changesWithin(std::shared_ptr<Shared> shared,
                                                   GlobalData session, QString context) {
    QCoro::Task<OpenShelf> opening = open(shared, std::move(session));
    const OpenShelf open = co_await opening;
    QList<PosPendingChange> found;
    for (const PosPendingChange& pending : open.shelf->changes) {
        if (PosChangeContext::isWithin(pending.context, context)) {
            found.append(pending);
        }
    }
    // Sorts the copy, not the shelf, whose order is not one of time: merged records stand after
    // those already in memory.
    std::stable_sort(
        found.begin(), found.end(),
        [](const PosPendingChange& a, const PosPendingChange& b) { return a.lostAt < b.lostAt; });
    co_return found;
}

QCoro::Task<> keepChange(std::shared_ptr<Shared> shared, GlobalData session,
                         PosPendingChange change) {
    QCoro::Task<OpenShelf> opening = open(shared, std::move(session));
    const OpenShelf open = co_await opening;
    // The stored list was merged by open if it could be read, so an older stored record is
    // replaced here too. The new record brings its own identifier and time, and kKeptFor counts
    // from that time.
    open.shelf->changes.removeIf(
        [&](const PosPendingChange& pending) { return pending.change == change.change; });
    open.shelf->changes.append(std::move(change));
    QCoro::Task<> writing = write(shared, open.key, open.shelf);
    co_await writing;
}

}  // namespace

const QString PosPendingChanges::kKeyPrefix = u"pos.change.pending."_s;

// The application name must be set before this runs, as the store is created with it.
PosPendingChanges::PosPendingChanges()
    : PosPendingChanges(std::make_shared<KeychainSecureStore>(QCoreApplication::applicationName()),
                        ConfigService()) {}

PosPendingChanges::PosPendingChanges(std::shared_ptr<SecureStore> secrets,
                                     ConfigService configService)
    : m_shared(std::make_shared<Shared>(Shared{std::move(secrets), std::move(configService), {}})) {
}

std::shared_ptr<PosPendingChanges> PosPendingChanges::shared() {
    // Built at the first call; a second instance would hold shelves of its own over the same
    // stored lists.
    static const auto changes = std::make_shared<PosPendingChanges>();
    return changes;
}

// The work runs on the shared part: nobody needs to keep this object alive meanwhile.
QCoro::Task<std::optional<PosPendingChange>> PosPendingChanges::find(GlobalData session,
                                                                     QString change) const {
    return findChange(m_shared, std::move(session), std::move(change));
}

QCoro::Task<QList<PosPendingChange>> PosPendingChanges::within(GlobalData session,
                                                               QString context) const {
    return changesWithin(m_shared, std::move(session), std::move(context));
}

QCoro::Task<> PosPendingChanges::keep(GlobalData session, PosPendingChange change) const {
    return keepChange(m_shared, std::move(session), std::move(change));
}

QCoro::Task<> PosPendingChanges::settle(GlobalData session, QString change) const {
    // The text is captured by value because the predicate may stay in endedUnread long after this
    // call.
    return drop(m_shared, std::move(session),
                [change](const PosPendingChange& pending) { return pending.change == change; });
}

QCoro::Task<> PosPendingChanges::end(GlobalData session, QString context) const {
    return drop(m_shared, std::move(session), [context](const PosPendingChange& pending) {
        return PosChangeContext::isWithin(pending.context, context);
    });
}

QCoro::Task<> PosPendingChanges::endAllBut(GlobalData session, QString area, QString kept) const {
    // Of two changes pending under area, one of them also under kept, only the other is dropped;
    // outside area nothing is touched.
    return drop(m_shared, std::move(session), [area, kept](const PosPendingChange& pending) {
        return PosChangeContext::isWithin(pending.context, area) &&
               !PosChangeContext::isWithin(pending.context, kept);
    });
}
