/*
 * Holds a list of server configurations together with the name and server of the active one as
 * separate edit fields. updatedApiConfigurations() folds those fields back into a copy of the
 * list. Selecting, adding and deleting each build a new list and hand it to show(), which replaces
 * the stored one and refills the fields, so edits survive a switch only if they were folded in
 * first.
 */
#include "shell/server_list_model.h"

#include "settings/build_settings.h"

namespace {

const QString kDefaultId = QStringLiteral("api_1");
const QString kDefaultName = QStringLiteral("POS");

qsizetype characterCount(const QString& text) {
    // Counts code points, not UTF-16 units: an emoji that takes two units counts as one character.
    return text.toUcs4().size();
}

QList<ApiConfiguration> normalizedAll(const QList<ApiConfiguration>& list) {
    QList<ApiConfiguration> result;
    result.reserve(list.size());
    for (const ApiConfiguration& entry : list) {
        result.append(entry.normalized());
    }
    return result;
}

// The pointer leads into the list passed in and is valid only while that list lives unchanged.
// Among duplicates the first wins.
const ApiConfiguration* findId(const QList<ApiConfiguration>& list, const QString& id) {
    for (const ApiConfiguration& entry : list) {
        if (entry.id() == id) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

void ServerListModel::load(const QList<ApiConfiguration>& saved, const QString& activeId) {
    m_saved = saved;
    // Not preserving matters here: the edit fields still belong to the previous list and would be
    // written into the new one.
    selectApi(activeId, false);
}

void ServerListModel::loadDefault() {
    m_saved = {ApiConfiguration(kDefaultId, kDefaultName,
                                BuildSettings::instance().defaultServiceHost, true)};
    selectApi(kDefaultId, false);
}

QList<ApiConfiguration> ServerListModel::updatedApiConfigurations() const {
    // Before anything is selected, the fields count as the entry api_1.
    const QString id = m_activeId.value_or(kDefaultId);
    const QString name = m_name.trimmed();
    const ApiConfiguration edited =
        ApiConfiguration(id, name.isEmpty() ? kDefaultName : name, m_server.trimmed(), true)
            .normalized(id);
    QList<ApiConfiguration> result;
    result.reserve(m_saved.size() + 1);
    bool replaced = false;
    for (const ApiConfiguration& entry : m_saved) {
        if (entry.id() == id) {
            result.append(edited);
            replaced = true;
        } else {
            result.append(entry.normalized());
        }
    }
    // An identifier the list lacks is appended, so the result holds at least one entry even when
    // m_saved is empty.
    if (!replaced) {
        result.append(edited);
    }
    return result;
}

void ServerListModel::selectApi(const QString& id, bool preserveCurrent) {
    const QList<ApiConfiguration> list =
        preserveCurrent ? updatedApiConfigurations() : normalizedAll(m_saved);
    // Reached only with an empty m_saved and no preserving; the selection and fields then stay as
    // they were.
    if (list.isEmpty()) {
        return;
    }
    const ApiConfiguration* chosen = findId(list, id);
    show(list, chosen ? *chosen : list.first());
}

void ServerListModel::addApi() {
    const QList<ApiConfiguration> list = updatedApiConfigurations();
    qsizetype n = list.size() + 1;
    // Counting starts past the list size and skips taken identifiers: with api_1 and api_3 listed,
    // n starts at 3, is taken, and becomes 4.
    while (findId(list, QStringLiteral("api_%1").arg(n))) {
        ++n;
    }
    const ApiConfiguration added =
        ApiConfiguration(QStringLiteral("api_%1").arg(n), QStringLiteral("API %1").arg(n),
                         BuildSettings::instance().defaultServiceHost, true)
            .normalized();
    show(list + QList<ApiConfiguration>{added}, added);
}

void ServerListModel::deleteApi(const QString& id) {
    if (!hasSeveral()) {
        return;
    }
    // Folding the fields in first keeps the edits of the active entry when another one is deleted.
    const QList<ApiConfiguration> merged = updatedApiConfigurations();
    QList<ApiConfiguration> left;
    for (const ApiConfiguration& entry : merged) {
        if (entry.id() != id) {
            left.append(entry);
        }
    }
    if (left.isEmpty()) {
        // Every entry carried that identifier (a stored list with duplicates):
        // they were copies of one server, so the edited one stays, once.
        left.append(merged.first());
    }
    // The selection moves to the first remaining entry, even when the deleted one was not active.
    show(left, left.first());
}

QString ServerListModel::apiPreview() const {
    const QString server = ApiConfiguration::normalizeServer(m_server);
    return QStringLiteral("https://") +
           (server.isEmpty() ? BuildSettings::instance().defaultServiceHost : server) +
           QStringLiteral("/service.asmx");
}

qsizetype ServerListModel::nameLength() const {
    return characterCount(m_name);
}

// The list must not be empty: without a match the first entry is returned.
ApiConfiguration ServerListModel::activeEntry(const QList<ApiConfiguration>& list) const {
    if (m_activeId) {
        if (const ApiConfiguration* entry = findId(list, *m_activeId)) {
            return *entry;
        }
    }
    return list.first();
}

std::optional<QString> ServerListModel::validateDescription(const QString& text) {
    const QString name = text.trimmed();
    if (name.isEmpty()) {
        return QStringLiteral("descriptionRequired");
    }
    if (characterCount(name) > kMaxNameLength) {
        return QStringLiteral("maxCharacters");
    }
    return std::nullopt;
}

std::optional<QString> ServerListModel::validateServer(const QString& text) {
    const QString server = ApiConfiguration::normalizeServer(text);
    if (server.isEmpty()) {
        return QStringLiteral("serverRequired");
    }
    // Tests the normalized text, so only a scheme that normalizeServer() leaves in place is
    // refused.
    if (server.contains(QStringLiteral("://"))) {
        return QStringLiteral("serverOnly");
    }
    return std::nullopt;
}

QString ServerListModel::entryLabel(const ApiConfiguration& entry) {
    const QString name = entry.description().trimmed();
    return (name.isEmpty() ? QStringLiteral("Configuração") : name) + QStringLiteral(" · ") +
           ApiConfiguration::normalizeServer(entry.server());
}

void ServerListModel::show(const QList<ApiConfiguration>& list, const ApiConfiguration& chosen) {
    // The chosen entry must not be a reference into m_saved, which is replaced before the entry is
    // read.
    m_saved = list;
    m_activeId = chosen.id();
    m_name = chosen.description();
    m_server = chosen.server();
}
