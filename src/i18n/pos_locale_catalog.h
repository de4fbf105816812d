#pragma once

#include "i18n/pos_locale_definition.h"
#include "i18n/pos_locale_tag.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// The one place where language codes are understood: the fixed catalogue of 72
// languages and every rule that turns a code or a locale into one of them.
// Portuguese of Portugal is the answer wherever a code cannot be placed. No
// operation fails; null and blank codes behave alike.
class PosLocaleCatalog {
  public:
    PosLocaleCatalog() = delete;

    // The 72 definitions in catalogue order.
    static const QList<PosLocaleDefinition>& options();
    // The 61 definitions the language picker lists: options() without the eleven
    // bare codes that have regional entries (eu, ca, nl, en, fr, gl, de, ga, it, pt, es).
    static const QList<const PosLocaleDefinition*>& visibleOptions();
    // The "pt-PT" definition.
    static const PosLocaleDefinition& ptPt();

    // Trimmed, "_" turned into "-", lower case: " pt_BR" gives "pt-br".
    static QString normalizeLocaleCode(const QString& code);

    // The definition of a catalogue code, else of the first entry (in catalogue
    // order) that accepts it as speech tag, locale key or alias; nullptr when none
    // does. No fall-back from a region to its language: "fr-CA" places nothing.
    static const PosLocaleDefinition* tryResolve(const std::optional<QString>& code);
    // tryResolve, else ptPt().
    static const PosLocaleDefinition& resolve(const std::optional<QString>& code);

    // The definition of language-script, else language-country, else the language
    // alone: fr_CA gives fr, zh_HK gives nullptr.
    static const PosLocaleDefinition* tryResolveLocale(const PosLocaleTag& locale);
    static const PosLocaleDefinition* tryResolveLocale(const QLocale& locale);
    // tryResolveLocale, else ptPt().
    static const PosLocaleDefinition& resolveLocale(const PosLocaleTag& locale);
    static const PosLocaleDefinition& resolveLocale(const QLocale& locale);

    // The code of resolve(): the form in which the configuration stores the language.
    static QString normalizeConfiguredCode(const std::optional<QString>& code);
    // normalizeConfiguredCode, with a bare code turned into its regional one ("pt"
    // gives "pt-PT"), so that it is always one of visibleOptions().
    static QString normalizeVisibleConfiguredCode(const std::optional<QString>& code);
    // The speech tag of resolve() ("es-419" gives "es-MX").
    static QString normalizeSpeechCode(const std::optional<QString>& code);
    // The key of a language's interface texts: "zh-Hans", "zh-Hant", "pt-BR" and
    // "es-419" as they are, any other code's primary subtag ("de-AT" gives "de").
    static QString translationCode(const std::optional<QString>& code);
    // The two-letter country code the server's lookups expect: "BR", "ES", "PT",
    // "FR", "IT", "DE" or "GB" ("PT" when the code places nothing).
    static QString normalizeLookupLanguageCode(const QString& code);

    // Whether the toolkit has its own texts (standard dialogs, pickers, tooltips)
    // for a locale.
    static bool hasToolkitTexts(const PosLocaleTag& locale);
    // The locale for the toolkit's own texts: the resolved entry's locale when the
    // toolkit has texts for it, else English.
    static PosLocaleTag materialLocale(const QString& code);
    // The locales of options() that the toolkit has texts for, in catalogue order,
    // without duplicates. Recomputed at every call.
    static QList<PosLocaleTag> supportedLocales();
};
