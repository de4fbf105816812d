#include "i18n/pos_text_tables.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtDebug>

namespace {

const QString kPortugueseTable = QStringLiteral("pt");

// One table file as written: its own texts and, for a derived table, its base.
struct TableFile {
    QString base;
    PosTextTables::Table texts;
};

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

// Builds every table of a section from its files: a base first, then a copy of
// it with the derived table's texts set on top.
class SectionBuilder {
  public:
    explicit SectionBuilder(QHash<QString, TableFile> files) : m_files(std::move(files)) {}

    QHash<QString, PosTextTables::Table> buildAll() {
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
            build(it.key());
        }
        return m_built;
    }

  private:
    const PosTextTables::Table* build(const QString& key) {
        if (const auto found = m_built.constFind(key); found != m_built.cend()) {
            return &found.value();
        }
        const auto file = m_files.constFind(key);
        if (file == m_files.cend() || m_failed.contains(key)) {
            return nullptr;
        }
        if (m_inProgress.contains(key)) {
            qWarning() << "text table" << key << "derives from itself";
            m_failed.insert(key);
            return nullptr;
        }
        PosTextTables::Table table;
        if (!file->base.isEmpty()) {
            m_inProgress.insert(key);
            const PosTextTables::Table* base = build(file->base);
            m_inProgress.remove(key);
            if (base == nullptr) {
                qWarning() << "text table" << key << "has no usable base" << file->base;
                m_failed.insert(key);
                return nullptr;
            }
            table = *base;
        }
        for (auto it = file->texts.cbegin(); it != file->texts.cend(); ++it) {
            table.insert(it.key(), it.value());
        }
        return &m_built.insert(key, std::move(table)).value();
    }

    QHash<QString, TableFile> m_files;
    QHash<QString, PosTextTables::Table> m_built;
    QSet<QString> m_inProgress;
    QSet<QString> m_failed;
};

}  // namespace

PosTextTables::PosTextTables(const QString& directory) {
    for (const PosTextSection section : allPosTextSections) {
        const QDir folder(directory + u'/' + posTextSectionName(section));
        QHash<QString, TableFile> files;
        const QFileInfoList entries =
            folder.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (auto file = readTableFile(entry.filePath())) {
                files.insert(entry.completeBaseName(), std::move(*file));
            }
        }
        m_tables[static_cast<std::size_t>(section)] = SectionBuilder(std::move(files)).buildAll();
    }
}

const PosTextTables& PosTextTables::builtIn() {
    static const PosTextTables tables(QStringLiteral(":/assets/text_tables"));
    return tables;
}

std::optional<QString> PosTextTables::text(PosTextSection section, const QString& translationCode,
                                           const QString& key) const {
    const Table* own = table(section, QString(translationCode).replace(u'-', u'_'));
    if (own == nullptr) {
        own = table(section, translationCode.section(u'-', 0, 0));
    }
    if (own != nullptr) {
        if (const auto found = own->constFind(key); found != own->cend()) {
            return found.value();
        }
    }
    if (const Table* portuguese = table(section, kPortugueseTable)) {
        if (const auto found = portuguese->constFind(key); found != portuguese->cend()) {
            return found.value();
        }
    }
    return std::nullopt;
}

const PosTextTables::Table* PosTextTables::table(PosTextSection section,
                                                 const QString& tableKey) const {
    const SectionTables& tables = tablesOf(section);
    const auto found = tables.constFind(tableKey);
    return found == tables.cend() ? nullptr : &found.value();
}

QStringList PosTextTables::tableKeys(PosTextSection section) const {
    QStringList keys = tablesOf(section).keys();
    keys.sort();
    return keys;
}

const PosTextTables::SectionTables& PosTextTables::tablesOf(PosTextSection section) const {
    return m_tables[static_cast<std::size_t>(section)];
}
