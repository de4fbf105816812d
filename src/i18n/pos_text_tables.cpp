/*
 * Reads text tables from JSON files on demand and keeps the outcome per section, misses included,
 * so a repeated request does not go back to the file. The public lookups take the mutex and leave
 * the work to answering() and tableLocked(), which need it held. The mutex is not recursive, so
 * code running under it must not call a public method that locks. tableLocked() calls itself to
 * get the base of a derived table.
 */
#include "i18n/pos_text_tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

namespace {

const QString kPortugueseTable = QStringLiteral("pt");

// One table file as written: its own texts and, for a derived table, its base.
struct TableFile {
    // Empty for a table that stands alone, whether the file has no "base" or an empty one.
    QString base;
    PosTextTables::Table texts;
};

// All or nothing: a single text that is not a string rejects the whole file, so a table never
// enters use with a part of its texts missing.
std::optional<TableFile> readTableFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "text table" << path << "cannot be read:" << file.errorString();
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        qWarning() << "text table" << path << "is not a JSON object:" << error.errorString();
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    const QJsonValue base = root.value(QStringLiteral("base"));
    const QJsonValue texts = root.value(QStringLiteral("texts"));
    // An absent "base" is undefined and passes; an explicit null is neither undefined nor a string
    // and is rejected.
    if (!texts.isObject() || !(base.isUndefined() || base.isString())) {
        qWarning() << "text table" << path << "needs an object \"texts\" and a text \"base\"";
        return std::nullopt;
    }
    TableFile table{base.toString(), {}};
    const QJsonObject entries = texts.toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!it.value().isString()) {
            qWarning() << "text table" << path << "has a text that is not a string:" << it.key();
            return std::nullopt;
        }
        table.texts.insert(it.key(), it.value().toString());
    }
    return table;
}

}  // namespace

PosTextTables::PosTextTables(QString directory) : m_directory(std::move(directory)) {}

const PosTextTables& PosTextTables::builtIn() {
    static const PosTextTables tables(QStringLiteral(":/assets/text_tables"));
    return tables;
}

std::optional<QString> PosTextTables::text(PosTextSection section, const QString& translationCode,
                                           const QString& key) const {
    const QMutexLocker lock(&m_mutex);
    if (const auto answer = answering(section, translationCode, key)) {
        // answering() has already found the key, so value() cannot give its empty default here.
        return answer->table->value(key);
    }
    return std::nullopt;
}

std::optional<QString> PosTextTables::tableOf(PosTextSection section,
                                              const QString& translationCode,
                                              const QString& key) const {
    const QMutexLocker lock(&m_mutex);
    if (const auto answer = answering(section, translationCode, key)) {
        return answer->key;
    }
    return std::nullopt;
}

std::optional<PosTextTables::Answer> PosTextTables::answering(PosTextSection section,
                                                              const QString& translationCode,
                                                              const QString& key) const {
    QString own = QString(translationCode).replace(u'-', u'_');
    const Table* table = tableLocked(section, own);
    // The primary subtag is tried when the code has no table, not when its table lacks the key.
    // "es-MX" without an es_MX table reads es, but a key missing from an existing es_419 goes
    // straight to Portuguese. An empty code finds no table and ends there too.
    if (table == nullptr) {
        own = translationCode.section(u'-', 0, 0);
        table = tableLocked(section, own);
    }
    if (table != nullptr && table->contains(key)) {
        return Answer{own, table};
    }
    if (const Table* portuguese = tableLocked(section, kPortugueseTable);
        portuguese != nullptr && portuguese->contains(key)) {
        return Answer{kPortugueseTable, portuguese};
    }
    return std::nullopt;
}

const PosTextTables::Table* PosTextTables::table(PosTextSection section,
                                                 const QString& tableKey) const {
    // The lock covers the search, not the use of the result. The pointer stays usable because a
    // stored table is neither removed nor changed.
    const QMutexLocker lock(&m_mutex);
    return tableLocked(section, tableKey);
}

QStringList PosTextTables::tableKeys(PosTextSection section) const {
    const QMutexLocker lock(&m_mutex);
    // The enumerator is the index, so the values of PosTextSection must count up from zero within
    // the size of the array.
    Section& tables = m_sections[static_cast<std::size_t>(section)];
    if (!tables.listed) {
        const QDir folder(m_directory + u'/' + posTextSectionName(section));
        for (const QFileInfo& entry :
             folder.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            // Called to fill the map; the result is not needed. The first listing therefore reads
            // every table of the section.
            tableLocked(section, entry.completeBaseName());
        }
        tables.listed = true;
    }
    QStringList keys;
    for (const auto& [key, table] : tables.tables) {
        // Keys that were asked for and had no table are in the map as well and are left out here.
        if (table) {
            keys.append(key);
        }
    }
    return keys;
}

QString PosTextTables::pathOf(PosTextSection section, const QString& tableKey) const {
    return m_directory + u'/' + posTextSectionName(section) + u'/' + tableKey +
           QStringLiteral(".json");
}

// A base first, then a copy of it with the derived table's texts set on top.
const PosTextTables::Table* PosTextTables::tableLocked(PosTextSection section,
                                                       const QString& tableKey) const {
    Section& tables = m_sections[static_cast<std::size_t>(section)];
    // A stored miss is an answer too and gives nullptr at once.
    if (const auto found = tables.tables.find(tableKey); found != tables.tables.end()) {
        return found->second ? &*found->second : nullptr;
    }
    const QString path = pathOf(section, tableKey);
    std::optional<Table> built;
    // The key becomes part of a file path, so an empty one or one with a slash is turned away
    // before the file system is asked.
    if (tableKey.isEmpty() || tableKey.contains(u'/') || !QFileInfo(path).isFile()) {
        // Not a table of this section: remembered as such without a warning.
    } else if (tables.building.contains(tableKey)) {
        // Nothing is stored here, because an outer call for the same key is still running and
        // stores its own outcome. If a is based on b and b on a, asking for a reaches b, then a
        // again and stops here; b is stored as a miss, then a.
        qWarning() << "text table" << tableKey << "derives from itself";
        return nullptr;
    } else if (std::optional<TableFile> file = readTableFile(path)) {
        if (file->base.isEmpty()) {
            built = std::move(file->texts);
        } else {
            // The mark stands while the base is being read, which is how the nested call notices a
            // circle.
            tables.building.insert(tableKey);
            const Table* base = tableLocked(section, file->base);
            tables.building.remove(tableKey);
            if (base == nullptr) {
                qWarning() << "text table" << tableKey << "has no usable base" << file->base;
            } else {
                // The hash detaches at the first insert, so the base keeps its own texts. A base
                // {x: 1, y: 2} under own texts {y: 3} gives {x: 1, y: 3}.
                built = *base;
                for (auto it = file->texts.cbegin(); it != file->texts.cend(); ++it) {
                    built->insert(it.key(), it.value());
                }
            }
        }
    }
    // Failures are stored as well, so a broken file is not read and reported again at each lookup.
    const auto placed = tables.tables.insert_or_assign(tableKey, std::move(built)).first;
    return placed->second ? &*placed->second : nullptr;
}
