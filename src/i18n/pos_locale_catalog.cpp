/*
 * Turns the constant language rows into one shared set of definitions and answers questions about
 * codes and locales from it. The first lookup builds the tables: each row becomes a definition,
 * and an index by normalised code and the picker's list then point into that one list. A code is
 * normalised, looked up in the index and, failing that, offered to each definition in catalogue
 * order. The functions for configuration, speech, translation and toolkit locales start from that
 * result and take the pt-PT entry when nothing matches. The server lookup key tests its own
 * spellings first and has its own default.
 */
#include "i18n/pos_locale_catalog.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// One constant row of the catalogue.
struct PosSupportedLanguage {
    QStringView code;
    QStringView nativeName;
    QStringView speechCode;
    bool rtl;

    // The code's subtags: "zh-Hans" keeps its script and no country, and "419"
    // stands for Mexico, whose voices and formats serve Latin-American Spanish.
    PosLocaleTag locale() const {
        // The special second subtags are tested before the general case, which would otherwise
        // take them for countries. "pt-BR" gives pt with country BR, "zh-Hant" gives zh with
        // script Hant, and "es-419" gives es with country MX, which is also why "es-MX" resolves
        // to the es-419 entry.
        const qsizetype dash = code.indexOf(u'-');
        if (dash < 0) {
            return {code.toString(), {}, {}};
        }
        const QString language = code.left(dash).toString();
        const QStringView second = code.mid(dash + 1);
        if (second == u"Hans" || second == u"Hant") {
            return {language, second.toString(), {}};
        }
        if (second == u"419") {
            return {QStringLiteral("es"), {}, QStringLiteral("MX")};
        }
        return {language, {}, second.toString()};
    }
};

// Row order is visible outside: options(), the picker's list and supportedLocales() keep it, and
// tryResolve's scan takes the first row that accepts a code. The spelling of a code matters too,
// since the tables below are matched against it case-sensitively.
constexpr auto kLanguages = std::to_array<PosSupportedLanguage>({
    {u"az", u"Azərbaycanca", u"az-AZ", false},
    {u"sq", u"Shqip", u"sq-AL", false},
    {u"ar", u"العربية", u"ar-SA", true},
    {u"hy", u"Հայերեն", u"hy-AM", false},
    {u"eu", u"Euskara", u"eu-ES", false},
    {u"eu-ES", u"Euskara (Espainia)", u"eu-ES", false},
    {u"be", u"Беларуская", u"be-BY", false},
    {u"bs", u"Bosanski", u"bs-BA", false},
    {u"bg", u"Български", u"bg-BG", false},
    {u"ca", u"Català", u"ca-ES", false},
    {u"ca-ES", u"Català (Espanya)", u"ca-ES", false},
    {u"zh-Hans", u"简体中文", u"zh-CN", false},
    {u"zh-Hant", u"繁體中文", u"zh-TW", false},
    {u"hr", u"Hrvatski", u"hr-HR", false},
    {u"cs", u"Čeština", u"cs-CZ", false},
    {u"da", u"Dansk", u"da-DK", false},
    {u"nl", u"Nederlands", u"nl-NL", false},
    {u"nl-NL", u"Nederlands (Nederland)", u"nl-NL", false},
    {u"nl-BE", u"Nederlands (België)", u"nl-BE", false},
    {u"en", u"English", u"en-GB", false},
    {u"en-GB", u"English (United Kingdom)", u"en-GB", false},
    {u"en-US", u"English (United States)", u"en-US", false},
    {u"et", u"Eesti", u"et-EE", false},
    {u"fo", u"Føroyskt", u"fo-FO", false},
    {u"fi", u"Suomi", u"fi-FI", false},
    {u"fr", u"Français", u"fr-FR", false},
    {u"fr-FR", u"Français (France)", u"fr-FR", false},
    {u"fr-BE", u"Français (Belgique)", u"fr-BE", false},
    {u"fr-CH", u"Français (Suisse)", u"fr-CH", false},
    {u"fy", u"Frysk", u"fy-NL", false},
    {u"gl", u"Galego", u"gl-ES", false},
    {u"gl-ES", u"Galego (España)", u"gl-ES", false},
    {u"ka", u"ქართული", u"ka-GE", false},
    {u"de", u"Deutsch", u"de-DE", false},
    {u"de-DE", u"Deutsch (Deutschland)", u"de-DE", false},
    {u"de-AT", u"Deutsch (Österreich)", u"de-AT", false},
    {u"de-CH", u"Deutsch (Schweiz)", u"de-CH", false},
    {u"el", u"Ελληνικά", u"el-GR", false},
    {u"hu", u"Magyar", u"hu-HU", false},
    {u"is", u"Íslenska", u"is-IS", false},
    {u"ga", u"Gaeilge", u"ga-IE", false},
    {u"ga-IE", u"Gaeilge (Éire)", u"ga-IE", false},
    {u"it", u"Italiano", u"it-IT", false},
    {u"it-IT", u"Italiano (Italia)", u"it-IT", false},
    {u"it-CH", u"Italiano (Svizzera)", u"it-CH", false},
    {u"ja", u"日本語", u"ja-JP", false},
    {u"la", u"Latina", u"la", false},
    {u"lv", u"Latviešu", u"lv-LV", false},
    {u"lt", u"Lietuvių", u"lt-LT", false},
    {u"lb", u"Lëtzebuergesch", u"lb-LU", false},
    {u"mk", u"Македонски", u"mk-MK", false},
    {u"mt", u"Malti", u"mt-MT", false},
    {u"no", u"Norsk", u"nb-NO", false},
    {u"pl", u"Polski", u"pl-PL", false},
    {u"pt", u"Português", u"pt-PT", false},
    {u"pt-PT", u"Português (Portugal)", u"pt-PT", false},
    {u"pt-BR", u"Português (Brasil)", u"pt-BR", false},
    {u"ro", u"Română", u"ro-RO", false},
    {u"rm", u"Rumantsch", u"rm-CH", false},
    {u"se", u"Davvisámegiella", u"se-NO", false},
    {u"ru", u"Русский", u"ru-RU", false},
    {u"sr", u"Српски", u"sr-RS", false},
    {u"sk", u"Slovenčina", u"sk-SK", false},
    {u"sl", u"Slovenščina", u"sl-SI", false},
    {u"es", u"Castellano", u"es-ES", false},
    {u"es-ES", u"Castellano (España)", u"es-ES", false},
    {u"es-419", u"Español latinoamericano", u"es-MX", false},
    {u"sv", u"Svenska", u"sv-SE", false},
    {u"tr", u"Türkçe", u"tr-TR", false},
    {u"uk", u"Українська", u"uk-UA", false},
    {u"cy", u"Cymraeg", u"cy-GB", false},
    {u"yi", u"ייִדיש", u"yi-IL", true},
});
// The header states this count and the 61 visible entries, which are these 72 less the 11 pairs of
// kBareToRegional. A new row changes those figures as well.
static_assert(kLanguages.size() == 72);

// In each table below, code is a catalogue code in its exact spelling and value is what belongs to
// it: an alias, a privacy path or a regional code.
struct CodePair {
    QStringView code;
    QStringView value;
};

// Legacy codes some servers and old configurations still use.
constexpr auto kAliases = std::to_array<CodePair>({
    {u"gl-ES", u"es-ga"},
    {u"ca-ES", u"es-ca"},
    {u"en-GB", u"en-uk"},
    {u"nl-NL", u"nl-nk"},
    {u"ga-IE", u"ei-ie"},
    {u"de-AT", u"de-au"},
    {u"es-419", u"es-la"},
    {u"es-419", u"es-latam"},
});
static_assert(kAliases.size() == 8);

// The privacy site's language paths; any other code uses itself in lower case.
constexpr auto kPrivacyCodes = std::to_array<CodePair>({
    {u"pt", u"pt-pt"},    {u"pt-PT", u"pt-pt"},   {u"pt-BR", u"pt-br"}, {u"es", u"es-es"},
    {u"es-ES", u"es-es"}, {u"es-419", u"es-419"}, {u"gl", u"es-ga"},    {u"gl-ES", u"es-ga"},
    {u"ca", u"es-ca"},    {u"ca-ES", u"es-ca"},   {u"eu", u"eu-es"},    {u"eu-ES", u"eu-es"},
    {u"de-AT", u"de-au"}, {u"fr", u"fr-fr"},      {u"fr-FR", u"fr-fr"}, {u"it", u"it-it"},
    {u"it-IT", u"it-it"}, {u"de", u"de-de"},      {u"de-DE", u"de-de"}, {u"en", u"en-uk"},
    {u"en-GB", u"en-uk"}, {u"en-US", u"en-us"},   {u"nl", u"nl-nk"},    {u"nl-NL", u"nl-nk"},
    {u"ga", u"ei-ie"},    {u"ga-IE", u"ei-ie"},
});
static_assert(kPrivacyCodes.size() == 26);

// The bare codes that have regional entries, and the entry the picker shows for each.
constexpr auto kBareToRegional = std::to_array<CodePair>({
    {u"eu", u"eu-ES"},
    {u"ca", u"ca-ES"},
    {u"nl", u"nl-NL"},
    {u"en", u"en-GB"},
    {u"fr", u"fr-FR"},
    {u"gl", u"gl-ES"},
    {u"de", u"de-DE"},
    {u"ga", u"ga-IE"},
    {u"it", u"it-IT"},
    {u"pt", u"pt-PT"},
    {u"es", u"es-ES"},
});
// A bare code listed here disappears from the picker, so its regional value has to be a row of
// kLanguages; otherwise normalizeVisibleConfiguredCode would return a code the picker does not
// have.
static_assert(kBareToRegional.size() == 11);

// Codes whose interface texts are kept apart from their language's.
constexpr auto kWholeTranslationCodes =
    std::to_array<QStringView>({u"zh-Hans", u"zh-Hant", u"pt-BR", u"es-419"});

// The languages of the catalogue whose standard-control texts the toolkit ships;
// fo, fy, la, lb, mt, rm, se and yi have none. The toolkit keeps these texts per
// language, so a locale has them exactly when its language does.
constexpr auto kToolkitLanguages = std::to_array<QStringView>(
    {u"ar", u"az", u"be", u"bg", u"bs", u"ca", u"cs", u"cy", u"da", u"de", u"el",
     u"en", u"es", u"et", u"eu", u"fi", u"fr", u"ga", u"gl", u"hr", u"hu", u"hy",
     u"is", u"it", u"ja", u"ka", u"lt", u"lv", u"mk", u"nl", u"no", u"pl", u"pt",
     u"ro", u"ru", u"sk", u"sl", u"sq", u"sr", u"sv", u"tr", u"uk", u"zh"});

// Returns the first match, or a null view for "not listed", which callers test with isNull(). The
// comparison is case-sensitive, so pass "pt-PT" and not the normalised "pt-pt". The returned view
// points at a string literal and stays valid after the call.
QStringView lookup(const auto& table, QStringView code) {
    const auto found = std::find_if(table.begin(), table.end(),
                                    [code](const CodePair& pair) { return pair.code == code; });
    return found == table.end() ? QStringView() : found->value;
}

// Collects every match instead of using lookup(), which stops at the first: es-419 has both
// "es-la" and "es-latam". A code without aliases gives an empty list.
QStringList aliasesOf(QStringView code) {
    QStringList aliases;
    for (const CodePair& pair : kAliases) {
        if (pair.code == code) {
            aliases << pair.value.toString();
        }
    }
    return aliases;
}

// For example, "en" is listed and gives "en-uk", while "fr-BE" is not listed and gives "fr-be".
QString privacyCodeOf(QStringView code) {
    const QStringView listed = lookup(kPrivacyCodes, code);
    return listed.isNull() ? code.toString().toLower() : listed.toString();
}

// Built on first use on the UI thread and never changed afterwards, so the
// pointers into options stay valid for the life of the process.
struct CatalogTables {
    QList<PosLocaleDefinition> options;
    QHash<QString, const PosLocaleDefinition*> byCode;
    QList<const PosLocaleDefinition*> visibleOptions;
    const PosLocaleDefinition* ptPt = nullptr;

    // Works in two passes because the second stores addresses of list elements: an append that
    // reallocated the list would leave earlier pointers dangling. Nothing may be added to options
    // once the second loop has begun.
    CatalogTables() {
        options.reserve(qsizetype(kLanguages.size()));
        for (const PosSupportedLanguage& row : kLanguages) {
            options.append(PosLocaleDefinition(row.code.toString(), row.speechCode.toString(),
                                               privacyCodeOf(row.code), row.nativeName.toString(),
                                               row.locale(), row.rtl, aliasesOf(row.code)));
        }
        for (const PosLocaleDefinition& definition : std::as_const(options)) {
            byCode.insert(PosLocaleCatalog::normalizeLocaleCode(definition.code()), &definition);
            // The lookup uses the definition's own spelling, as the pairs do. "en" is found and
            // left out of the picker, "en-GB" is not found and is listed, and so is "da", which
            // has no regional entry.
            if (lookup(kBareToRegional, definition.code()).isNull()) {
                visibleOptions.append(&definition);
            }
        }
        // The key is in normalised form, like every key of byCode. The pt-PT row has to stay in
        // kLanguages, because ptPt() dereferences this pointer and is the fall-back of resolve()
        // and resolveLocale().
        ptPt = byCode.value(QStringLiteral("pt-pt"));
    }
};

// The constructor runs inside the initialisation of this static, so nothing it calls may come back
// here, as resolve() or options() would: re-entering the initialisation is undefined behaviour.
// normalizeLocaleCode, which it does call, uses no table.
const CatalogTables& tables() {
    static const CatalogTables instance;
    return instance;
}

}  // namespace

const QList<PosLocaleDefinition>& PosLocaleCatalog::options() {
    return tables().options;
}

const QList<const PosLocaleDefinition*>& PosLocaleCatalog::visibleOptions() {
    return tables().visibleOptions;
}

const PosLocaleDefinition& PosLocaleCatalog::ptPt() {
    return *tables().ptPt;
}

QString PosLocaleCatalog::normalizeLocaleCode(const QString& code) {
    return code.trimmed().replace(u'_', u'-').toLower();
}

const PosLocaleDefinition* PosLocaleCatalog::tryResolve(const std::optional<QString>& code) {
    // A missing code becomes an empty string, so it leaves by the same early return as one made of
    // blanks.
    const QString normalized = normalizeLocaleCode(code.value_or(QString()));
    if (normalized.isEmpty()) {
        return nullptr;
    }
    const CatalogTables& catalog = tables();
    // An entry's own code has to win before the scan. The "en" row comes before "en-GB" and has
    // the speech tag en-GB, so a scan alone would answer "en" for "en-GB".
    if (const PosLocaleDefinition* direct = catalog.byCode.value(normalized)) {
        return direct;
    }
    // Reached by codes that are no entry's own: "zh-CN" finds zh-Hans and "nb-NO" finds no by
    // speech tag, and "en-uk" finds en-GB by alias.
    for (const PosLocaleDefinition& definition : catalog.options) {
        if (definition.accepts(normalized)) {
            return &definition;
        }
    }
    return nullptr;
}

const PosLocaleDefinition& PosLocaleCatalog::resolve(const std::optional<QString>& code) {
    const PosLocaleDefinition* found = tryResolve(code);
    return found ? *found : ptPt();
}

// Tries the most specific form first and drops a subtag when it places nothing. Serbian with
// script Latn and country RS fails as "sr-Latn", then "sr-RS" matches the speech tag of sr. A
// Chinese tag with country TW and no script reaches zh-Hant through "zh-TW", but "zh" alone places
// nothing.
const PosLocaleDefinition* PosLocaleCatalog::tryResolveLocale(const PosLocaleTag& locale) {
    const QString script = locale.script.trimmed();
    if (!script.isEmpty()) {
        if (const PosLocaleDefinition* found = tryResolve(locale.language + u'-' + script)) {
            return found;
        }
    }
    const QString country = locale.country.trimmed();
    if (!country.isEmpty()) {
        if (const PosLocaleDefinition* found = tryResolve(locale.language + u'-' + country)) {
            return found;
        }
    }
    return tryResolve(locale.language);
}

const PosLocaleDefinition* PosLocaleCatalog::tryResolveLocale(const QLocale& locale) {
    return tryResolveLocale(PosLocaleTag::fromQLocale(locale));
}

const PosLocaleDefinition& PosLocaleCatalog::resolveLocale(const PosLocaleTag& locale) {
    const PosLocaleDefinition* found = tryResolveLocale(locale);
    return found ? *found : ptPt();
}

const PosLocaleDefinition& PosLocaleCatalog::resolveLocale(const QLocale& locale) {
    return resolveLocale(PosLocaleTag::fromQLocale(locale));
}

QString PosLocaleCatalog::normalizeConfiguredCode(const std::optional<QString>& code) {
    return resolve(code).code();
}

// Resolving first gives the catalogue spelling that the case-sensitive pairs need: "EN" becomes
// "en" and then "en-GB". A blank code is already "pt-PT" after the first step and has no pair, so
// it is returned as it is.
QString PosLocaleCatalog::normalizeVisibleConfiguredCode(const std::optional<QString>& code) {
    const QString configured = normalizeConfiguredCode(code);
    const QStringView regional = lookup(kBareToRegional, configured);
    return regional.isNull() ? configured : regional.toString();
}

QString PosLocaleCatalog::normalizeSpeechCode(const std::optional<QString>& code) {
    return resolve(code).speechCode();
}

QString PosLocaleCatalog::translationCode(const std::optional<QString>& code) {
    // The comparison is made on the resolved code, so "zh_TW" gives "zh-Hant" and "es-MX" gives
    // "es-419". A blank code resolves to pt-PT and gives "pt".
    const QString& resolved = resolve(code).code();
    if (std::find(kWholeTranslationCodes.begin(), kWholeTranslationCodes.end(), resolved) !=
        kWholeTranslationCodes.end()) {
        return resolved;
    }
    return resolved.section(u'-', 0, 0);
}

QString PosLocaleCatalog::normalizeLookupLanguageCode(const QString& code) {
    // The key drops separators and blanks, so "pt-BR", "pt_br" and "PTBR" all become "PTBR".
    QString key;
    for (const QChar c : code) {
        if (c != u'-' && c != u'_' && !c.isSpace()) {
            key.append(c);
        }
    }
    key = key.toUpper();
    if (key == u"BR" || key == u"PTBR") {
        return QStringLiteral("BR");
    }
    // These spellings are settled before the catalogue is asked because it does not know some of
    // them: "ESG", "ESEK" or an unseparated "ESES" would place nothing and end as "PT".
    static constexpr auto spanishKeys =
        std::to_array<QStringView>({u"ES", u"ESES", u"ESG", u"ESC", u"ESEK", u"ESGA", u"ESCA",
                                    u"ES419", u"GLES", u"CAES", u"EUES"});
    if (std::find(spanishKeys.begin(), spanishKeys.end(), key) != spanishKeys.end()) {
        return QStringLiteral("ES");
    }
    // Takes the original code, not the key, which has lost the separators that the catalogue codes
    // need. A region without an entry is not reduced to its language here, so "fr-CA" gives "PT"
    // while "fr-CH" gives "FR".
    const PosLocaleDefinition* definition = tryResolve(code);
    if (!definition) {
        return QStringLiteral("PT");
    }
    if (definition->code() == u"pt-BR") {
        return QStringLiteral("BR");
    }
    const QString primary = definition->code().section(u'-', 0, 0).toLower();
    if (primary == u"pt") {
        return QStringLiteral("PT");
    }
    // Also catches Spanish codes that are not among the keys above, such as "es-latam", which
    // resolves to es-419.
    if (primary == u"es" || primary == u"gl" || primary == u"ca" || primary == u"eu") {
        return QStringLiteral("ES");
    }
    if (primary == u"fr" || primary == u"it" || primary == u"de") {
        return primary.toUpper();
    }
    // Every other placed language shares this answer, so "ja" and "nl-BE" give "GB" just as
    // "en-US" does.
    return QStringLiteral("GB");
}

// Compares the language subtag alone, in lower case as the list has it; script and country play no
// part.
bool PosLocaleCatalog::hasToolkitTexts(const PosLocaleTag& locale) {
    return std::find(kToolkitLanguages.begin(), kToolkitLanguages.end(), locale.language) !=
           kToolkitLanguages.end();
}

PosLocaleTag PosLocaleCatalog::materialLocale(const QString& code) {
    // An unknown code resolves to pt-PT and so gives Portuguese, not English. English is for
    // entries that were found but have no toolkit texts: "fo" gives en.
    const PosLocaleTag& locale = resolve(code).locale();
    return hasToolkitTexts(locale) ? locale : PosLocaleTag{QStringLiteral("en"), {}, {}};
}

QList<PosLocaleTag> PosLocaleCatalog::supportedLocales() {
    QList<PosLocaleTag> locales;
    for (const PosLocaleDefinition& definition : options()) {
        // A row whose locale repeats an earlier one is skipped, as an "es-MX" row would be after
        // es-419.
        if (hasToolkitTexts(definition.locale()) && !locales.contains(definition.locale())) {
            locales.append(definition.locale());
        }
    }
    return locales;
}
