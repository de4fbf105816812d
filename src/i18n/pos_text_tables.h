#pragma once

#include "i18n/pos_text_section.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The built-in interface texts: per section, one table per table key (a
// translation code with "-" written as "_": "pt", "pt_BR", "es_419"). The tables
// are data files, one per section and table key; a file either holds a whole
// table or names a base table and the texts it sets on top of a copy of it, so a
// derived table already holds its base's text wherever it sets none.
class PosTextTables {
  public:
    using Table = QHash<QString, QString>;

    // Reads <directory>/<section>/<table key>.json for every section. A file that
    // cannot be read or decoded, or whose base is missing or circular, leaves its
    // table out (its language then reads Portuguese) and is reported as a warning.
    explicit PosTextTables(const QString& directory);

    // The tables compiled into the application, read once at first use.
    static const PosTextTables& builtIn();

    // The text of a key for a translation code: the one table of the code (else of
    // its primary subtag), else the Portuguese table; none when neither has the key.
    std::optional<QString> text(PosTextSection section, const QString& translationCode,
                                const QString& key) const;

    // One table, or nullptr when the section has no table under that key.
    const Table* table(PosTextSection section, const QString& tableKey) const;
    QStringList tableKeys(PosTextSection section) const;

  private:
    using SectionTables = QHash<QString, Table>;

    const SectionTables& tablesOf(PosTextSection section) const;

    std::array<SectionTables, allPosTextSections.size()> m_tables;
};
