#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The built-in names of the twenty legacy languages, in each of the eleven
// display languages that have them ("pt", "es", ..., "nl"). Entries are keyed by
// the legacy code of a catalogue code ("gl-ES" is "es-ga"; most codes are simply
// lower-cased), so a catalogue code outside the legacy twenty has no name here.
class PosLocaleLabels {
  public:
    // Reads a labels file; one that cannot be read or decoded gives no names and
    // is reported as a warning.
    explicit PosLocaleLabels(const QString& path);

    // The labels compiled into the application, read once at first use.
    static const PosLocaleLabels& builtIn();

    // "gl-ES" gives "es-ga", "de-AT" "de-au"; any other code its lower case.
    QString legacyCode(const QString& catalogueCode) const;

    // The name of a catalogue code's language in a display language (lower case
    // "pt"), or none.
    std::optional<QString> label(const QString& displayLanguage,
                                 const QString& catalogueCode) const;

  private:
    QHash<QString, QString> m_legacyCodes;
    QHash<QString, QHash<QString, QString>> m_labels;
};
