#pragma once

#include "i18n/pos_text_section.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

// The two translation assets packaged with the application. Their entries add
// to or replace any built-in text and language name. Both start empty and are
// set once, by load(), before the first screen is shown.
class PosTranslationAssets {
  public:
    PosTranslationAssets() = delete;

    static inline const QString kTranslationsPath =
        QStringLiteral(":/assets/pos_translations.json");
    static inline const QString kLanguageNamesPath =
        QStringLiteral(":/assets/pos_language_names.json");

    // Both assets decoded, not yet in use.
    struct Decoded {
        // Translation code -> section -> key -> text.
        QHash<QString, QHash<QString, QHash<QString, QString>>> translations;
        // Display code -> catalogue code -> name.
        QHash<QString, QHash<QString, QString>> languageNames;
    };

    // Reads and decodes both files. Throws PlainException when a file cannot be
    // read and FormatException when it is not JSON or a level above the texts is
    // not an object; nothing is replaced then.
    static QCoro::Task<> load(QString translationsPath = kTranslationsPath,
                              QString languageNamesPath = kLanguageNamesPath);

    // What load() reads and decodes, on any thread and without an application
    // object: a program may decode its texts while its toolkit starts. Throws
    // as load() does.
    static Decoded decode(QString translationsPath = kTranslationsPath,
                          QString languageNamesPath = kLanguageNamesPath);
    // Replaces the loaded assets with decoded ones, on the interface thread.
    static void use(Decoded decoded);

    // Decodes both assets from their JSON text and replaces the loaded ones.
    // Throws FormatException as load() does; nothing is replaced then.
    static void loadFromJson(const QByteArray& translations, const QByteArray& languageNames);

    // The asset's text of a key under a translation code ("pt-BR", "zh-Hans"),
    // else under its primary subtag ("pt", "zh"). An empty text found is a text.
    static std::optional<QString> text(const QString& translationCode, PosTextSection section,
                                       const QString& key);

    // The member of the asset that text() takes a key's text from: the
    // translation code or its primary subtag; none when neither holds it.
    static std::optional<QString> memberOf(const QString& translationCode, PosTextSection section,
                                           const QString& key);

    // The name of a catalogue language in a display language: under the display
    // code's translation code, else its primary subtag, else "en".
    static std::optional<QString> languageName(const QString& displayCode,
                                               const QString& catalogueCode);
};
