#pragma once

#include "i18n/pos_text_section.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>

// The built-in interface texts: per section, one table per table key (a
// translation code with "-" written as "_": "pt", "pt_BR", "es_419"). The tables
// are data files, one per section and table key; a file either holds a whole
// table or names a base table and the texts it sets on top of a copy of it, so a
// derived table already holds its base's text wherever it sets none.
class PosTextTables {
  public:
    using Table = QHash<QString, QString>;

    // The tables of <directory>/<section>/<table key>.json. A table is read the
    // first time it is asked for, so a start reads only its own language's. A file
    // that cannot be read or decoded, or whose base is missing or circular, leaves
    // its table out (its language then reads Portuguese) and is reported as a
    // warning. Safe to use from any thread.
    explicit PosTextTables(QString directory);

    // The tables compiled into the application.
    static const PosTextTables& builtIn();

    // The text of a key for a translation code: the one table of the code (else of
    // its primary subtag), else the Portuguese table; none when neither has the key.
    std::optional<QString> text(PosTextSection section, const QString& translationCode,
                                const QString& key) const;

    // The key of the table that text() takes a key's text from ("pt_BR", "pt");
    // none when neither has the key.
    std::optional<QString> tableOf(PosTextSection section, const QString& translationCode,
                                   const QString& key) const;

    // One table, or nullptr when the section has no table under that key.
    const Table* table(PosTextSection section, const QString& tableKey) const;
    QStringList tableKeys(PosTextSection section) const;

  private:
    // The tables of one section read so far: none for a table left out. Nodes
    // of a map stay where they are, so a table handed out stays valid.
    struct Section {
        std::map<QString, std::optional<Table>> tables;
        QSet<QString> building;
        bool listed = false;
    };

    struct Answer {
        QString key;
        const Table* table;
    };
    // The table that holds a key's text for a translation code, the lock held.
    std::optional<Answer> answering(PosTextSection section, const QString& translationCode,
                                    const QString& key) const;
    const Table* tableLocked(PosTextSection section, const QString& tableKey) const;
    QString pathOf(PosTextSection section, const QString& tableKey) const;

    QString m_directory;
    mutable QMutex m_mutex;
    mutable std::array<Section, allPosTextSections.size()> m_sections;
};
