/*
 * Checks the locale catalogue first as a table, by walking its options and comparing order, codes,
 * names and counts, and then as a set of lookups that turn loosely written codes, subtags or
 * QLocale values into entries. The try lookups give a null pointer when nothing matches; the
 * resolve lookups give the pt-PT entry instead. Order and totals are written out in several tests,
 * so adding or moving an entry means changing more than one of them. In the lookup tables a null
 * QString as the expected code means no match.
 */
#include "i18n/pos_locale_catalog.h"

#include <QSet>
#include <QTest>

#include <optional>

// Lets the tag travel in a QVariant, which addColumn and QFETCH need for their columns. The macro
// has to stand at global scope.
Q_DECLARE_METATYPE(PosLocaleTag)

char* toString(const PosLocaleTag& tag) {
    // QCOMPARE prints a failed tag through this overload. The bars keep an empty subtag visible:
    // Spanish for Mexico reads es||MX. The returned array is newly allocated, and QCOMPARE frees
    // it.
    return QTest::toString(tag.language + u'|' + tag.script + u'|' + tag.country);
}

namespace {

// A null QString in a data row stands for a code that is not there at all.
std::optional<QString> codeOrNone(const QString& code) {
    // An empty string that is not null stays a code, so the null and the empty rows exercise
    // different inputs.
    return code.isNull() ? std::nullopt : std::optional<QString>(code);
}

// Turns a missing entry into a null string, which compares equal to the QString() that the tables
// expect for no match.
QString codeOf(const PosLocaleDefinition* definition) {
    return definition ? definition->code() : QString();
}

// The defaults leave script and country unset; a row with a country but no script passes {} in
// between, as in tag("pt", {}, "PT").
PosLocaleTag tag(const QString& language, const QString& script = {}, const QString& country = {}) {
    return {language, script, country};
}

// These are language subtags, not entry codes, and are compared with the language of a locale.
// Each belongs to one entry of the catalogue.
const QStringList kWithoutToolkitTexts{"fo", "fy", "la", "lb", "mt", "rm", "se", "yi"};

}  // namespace

class TestPosLocaleCatalog : public QObject {
    Q_OBJECT

  private slots:
    void catalogueOrderAndSpeechCodes() {
        // One item per entry, its code and its speech code around a colon. The literals join into
        // one string that is split at blanks, so the blank ending each line is needed: without it
        // two items would merge.
        const QStringList expected =
            QStringLiteral(
                "az:az-AZ sq:sq-AL ar:ar-SA hy:hy-AM eu:eu-ES eu-ES:eu-ES be:be-BY bs:bs-BA "
                "bg:bg-BG ca:ca-ES ca-ES:ca-ES zh-Hans:zh-CN zh-Hant:zh-TW hr:hr-HR cs:cs-CZ "
                "da:da-DK nl:nl-NL nl-NL:nl-NL nl-BE:nl-BE en:en-GB en-GB:en-GB en-US:en-US "
                "et:et-EE fo:fo-FO fi:fi-FI fr:fr-FR fr-FR:fr-FR fr-BE:fr-BE fr-CH:fr-CH "
                "fy:fy-NL gl:gl-ES gl-ES:gl-ES ka:ka-GE de:de-DE de-DE:de-DE de-AT:de-AT "
                "de-CH:de-CH el:el-GR hu:hu-HU is:is-IS ga:ga-IE ga-IE:ga-IE it:it-IT "
                "it-IT:it-IT it-CH:it-CH ja:ja-JP la:la lv:lv-LV lt:lt-LT lb:lb-LU mk:mk-MK "
                "mt:mt-MT no:nb-NO pl:pl-PL pt:pt-PT pt-PT:pt-PT pt-BR:pt-BR ro:ro-RO "
                "rm:rm-CH se:se-NO ru:ru-RU sr:sr-RS sk:sk-SK sl:sl-SI es:es-ES es-ES:es-ES "
                "es-419:es-MX sv:sv-SE tr:tr-TR uk:uk-UA cy:cy-GB yi:yi-IL")
                .split(u' ');
        QStringList actual;
        for (const PosLocaleDefinition& definition : PosLocaleCatalog::options()) {
            actual << definition.code() + u':' + definition.speechCode();
        }
        QCOMPARE(actual, expected);
        QCOMPARE(PosLocaleCatalog::options().size(), 72);
    }

    void everyEntryResolvesToItself() {
        QSet<QString> normalizedCodes;
        // The entry is taken by reference because its address is compared below; a copy would have
        // an address of its own and never match.
        for (const PosLocaleDefinition& definition : PosLocaleCatalog::options()) {
            const QString code = definition.code();
            normalizedCodes.insert(PosLocaleCatalog::normalizeLocaleCode(code));
            QVERIFY(!definition.nativeName().isEmpty());
            // The very object of the catalogue, whatever spelling of its code.
            QCOMPARE(PosLocaleCatalog::tryResolve(code), &definition);
            // pt-PT is asked for as "  PT_PT" here, so the lookup has to trim, ignore case and
            // read an underscore as a hyphen.
            QCOMPARE(PosLocaleCatalog::tryResolve(QStringLiteral("  ") +
                                                  code.toUpper().replace(u'-', u'_')),
                     &definition);
        }
        // The set drops duplicates, so a full 72 proves that no two entries share a normalised
        // code, which would leave one of them out of reach.
        QCOMPARE(normalizedCodes.size(), 72);
        QCOMPARE(PosLocaleCatalog::ptPt().code(), QStringLiteral("pt-PT"));
        QCOMPARE(&PosLocaleCatalog::resolve(std::nullopt), &PosLocaleCatalog::ptPt());
    }

    void nativeNamesAndDirection_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("nativeName");
        QTest::addColumn<bool>("rtl");

        // Only the language decides the direction column, and names are given in the language
        // itself, with the region in brackets for entries such as pt-PT and de-AT.
        QTest::newRow("ar") << "ar" << QStringLiteral("العربية") << true;
        QTest::newRow("yi") << "yi" << QStringLiteral("ייִדיש") << true;
        QTest::newRow("zh-Hans") << "zh-Hans" << QStringLiteral("简体中文") << false;
        QTest::newRow("zh-Hant") << "zh-Hant" << QStringLiteral("繁體中文") << false;
        QTest::newRow("no") << "no"
                            << "Norsk" << false;
        QTest::newRow("la") << "la"
                            << "Latina" << false;
        QTest::newRow("pt-PT") << "pt-PT" << QStringLiteral("Português (Portugal)") << false;
        QTest::newRow("es") << "es"
                            << "Castellano" << false;
        QTest::newRow("es-419") << "es-419" << QStringLiteral("Español latinoamericano") << false;
        QTest::newRow("de-AT") << "de-AT" << QStringLiteral("Deutsch (Österreich)") << false;
        QTest::newRow("nl-BE") << "nl-BE" << QStringLiteral("Nederlands (België)") << false;
        QTest::newRow("ga-IE") << "ga-IE" << QStringLiteral("Gaeilge (Éire)") << false;
        QTest::newRow("eu-ES") << "eu-ES"
                               << "Euskara (Espainia)" << false;
        QTest::newRow("az") << "az" << QStringLiteral("Azərbaycanca") << false;
        QTest::newRow("se") << "se" << QStringLiteral("Davvisámegiella") << false;
    }

    void nativeNamesAndDirection() {
        QFETCH(QString, code);
        QFETCH(QString, nativeName);
        QFETCH(bool, rtl);
        const PosLocaleDefinition& definition = PosLocaleCatalog::resolve(code);
        // resolve answers an unknown code with pt-PT, so the code is compared first: a missing
        // entry then fails here and not with a puzzling name.
        QCOMPARE(definition.code(), code);
        QCOMPARE(definition.nativeName(), nativeName);
        QCOMPARE(definition.rtl(), rtl);
    }

    void onlyArabicAndYiddishAreRightToLeft() {
        QStringList rtl;
        // Walks the whole catalogue, so a further right-to-left entry fails the test until it is
        // added to the expected list.
        for (const PosLocaleDefinition& definition : PosLocaleCatalog::options()) {
            if (definition.rtl()) {
                rtl << definition.code();
            }
        }
        QCOMPARE(rtl, QStringList({"ar", "yi"}));
    }

    void visibleOptions() {
        const QList<const PosLocaleDefinition*>& visible = PosLocaleCatalog::visibleOptions();
        // Eleven bare languages, listed below, are left out of the 72 entries, which gives 61.
        QCOMPARE(visible.size(), 61);
        QStringList first;
        // The first six are enough to show a gap closing: the bare eu is missing and eu-ES follows
        // hy, with the catalogue's order otherwise kept.
        for (qsizetype i = 0; i < 6; ++i) {
            first << visible[i]->code();
        }
        QCOMPARE(first, QStringList({"az", "sq", "ar", "hy", "eu-ES", "be"}));
        QSet<QString> visibleCodes;
        for (const PosLocaleDefinition* definition : visible) {
            visibleCodes.insert(definition->code());
        }
        // Each of these languages also has a regional entry that stands for it in the picker, such
        // as eu-ES for eu and en-GB for en.
        for (const char* bare :
             {"eu", "ca", "nl", "en", "fr", "gl", "de", "ga", "it", "pt", "es"}) {
            QVERIFY2(!visibleCodes.contains(QLatin1String(bare)), bare);
        }
        // Whatever is configured, the picker has an entry to show it.
        for (const PosLocaleDefinition& definition : PosLocaleCatalog::options()) {
            // A hidden code has to be mapped to a visible one, for example pt to pt-PT; otherwise
            // a configured bare language would have nothing to select.
            QVERIFY2(visibleCodes.contains(
                         PosLocaleCatalog::normalizeVisibleConfiguredCode(definition.code())),
                     qPrintable(definition.code()));
        }
    }

    void localesAndKeys_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<PosLocaleTag>("locale");
        QTest::addColumn<QString>("localeKey");

        QTest::newRow("bare language") << "pt" << tag("pt") << "pt";
        QTest::newRow("region") << "pt-PT" << tag("pt", {}, "PT") << "pt_PT";
        // The script alone tells the two Chinese entries apart. The country of the speech code, CN
        // or TW, does not enter the locale.
        QTest::newRow("simplified script, no country")
            << "zh-Hans" << tag("zh", "Hans") << "zh_Hans";
        QTest::newRow("traditional script, no country")
            << "zh-Hant" << tag("zh", "Hant") << "zh_Hant";
        // The locale carries MX and not the 419 of the code, in line with the speech code es-MX.
        QTest::newRow("latin america is mexico") << "es-419" << tag("es", {}, "MX") << "es_MX";
        QTest::newRow("speech tag without region") << "la" << tag("la") << "la";
        // The locale keeps the language no, although the speech code is nb-NO.
        QTest::newRow("norwegian keeps its code") << "no" << tag("no") << "no";
    }

    void localesAndKeys() {
        QFETCH(QString, code);
        QFETCH(PosLocaleTag, locale);
        QFETCH(QString, localeKey);
        const PosLocaleDefinition& definition = PosLocaleCatalog::resolve(code);
        QCOMPARE(definition.code(), code);
        QCOMPARE(definition.locale(), locale);
        QCOMPARE(definition.localeKey(), localeKey);
    }

    void accepts() {
        const PosLocaleDefinition& latin = PosLocaleCatalog::resolve(QStringLiteral("es-419"));
        QVERIFY(latin.accepts("es-mx"));     // speech tag and locale key
        QVERIFY(latin.accepts("es-la"));     // alias
        QVERIFY(latin.accepts("es-latam"));  // alias
        QVERIFY(!latin.accepts("es-MX"));    // only normalised codes
        QVERIFY(!latin.accepts("es-419"));   // its own code is found directly, not by accepts
        // The speech code zh-CN in its normalised, lower-case form.
        QVERIFY(PosLocaleCatalog::resolve(QStringLiteral("zh-Hans")).accepts("zh-cn"));
        // An empty code must be refused by the entry, or blank input could resolve to a language
        // instead of counting as no match.
        QVERIFY(!PosLocaleCatalog::resolve(QStringLiteral("pt")).accepts(""));
    }

    void tryResolve_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");

        QTest::newRow("null") << QString() << QString();
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("blank") << "  \t" << QString();
        QTest::newRow("unknown") << "xx" << QString();
        QTest::newRow("underscore and blank") << "pt_BR "
                                              << "pt-BR";
        QTest::newRow("upper case") << "PT_br"
                                    << "pt-BR";
        QTest::newRow("speech tag az") << "az-AZ"
                                       << "az";
        QTest::newRow("speech tag nb") << "nb-NO"
                                       << "no";
        QTest::newRow("speech tag zh-CN") << "zh-CN"
                                          << "zh-Hans";
        QTest::newRow("speech tag zh-TW") << "zh-TW"
                                          << "zh-Hant";
        QTest::newRow("speech tag es-MX") << "es-MX"
                                          << "es-419";
        QTest::newRow("speech tag cy-GB") << "cy-GB"
                                          << "cy";
        QTest::newRow("speech tag fo-FO") << "fo-FO"
                                          << "fo";
        // eu comes first in the catalogue and has the speech code eu-ES, so a single pass that
        // took any match would stop there. Entry codes have to be tried before speech codes,
        // locale keys and aliases.
        QTest::newRow("own code wins over the speech tag of eu") << "eu-es"
                                                                 << "eu-ES";
        QTest::newRow("locale key") << "zh_Hant"
                                    << "zh-Hant";
        QTest::newRow("locale key of es-419") << "es_MX"
                                              << "es-419";
        QTest::newRow("alias en-uk") << "en-uk"
                                     << "en-GB";
        // Aliases can look like another language or region: es-ga leads to Galician, es-ca to
        // Catalan and de-au to Austria. They must match as a whole and not be split into language
        // and country.
        QTest::newRow("alias es-ga") << "es-ga"
                                     << "gl-ES";
        QTest::newRow("alias es-ca") << "ES_CA"
                                     << "ca-ES";
        QTest::newRow("alias nl-nk") << "nl-nk"
                                     << "nl-NL";
        QTest::newRow("alias ei-ie") << "ei-ie"
                                     << "ga-IE";
        QTest::newRow("alias de-au") << "de-au"
                                     << "de-AT";
        QTest::newRow("alias es-la") << "es-la"
                                     << "es-419";
        QTest::newRow("alias es-latam") << "es-latam"
                                        << "es-419";
        // A code is not shortened to its language: fr-CA finds nothing although fr exists. Only
        // the lookup by locale tag falls back that way.
        QTest::newRow("region without entry") << "fr-CA" << QString();
        QTest::newRow("portuguese of angola") << "pt-AO" << QString();
        // The catalogue has Chinese only by script, so a bare zh has no entry to match.
        QTest::newRow("chinese without script") << "zh" << QString();
        // nb is known only inside the speech code nb-NO; the language alone matches nothing.
        QTest::newRow("bokmal without region") << "nb" << QString();
        QTest::newRow("script of another language") << "sr-Latn" << QString();
    }

    void tryResolve() {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(codeOf(PosLocaleCatalog::tryResolve(codeOrNone(code))), expected);
        // Null is what marks no match here. An empty string in the expected column would be kept
        // and compared as a code, and the second check would fail.
        const QString resolved = expected.isNull() ? QStringLiteral("pt-PT") : expected;
        QCOMPARE(PosLocaleCatalog::resolve(codeOrNone(code)).code(), resolved);
    }

    void normalizers_data() {
        QTest::addColumn<QString>("code");
        // Four answers for one input: the entry's own code, the code the picker shows, the speech
        // code and the code for translations. For eu they are eu, eu-ES, eu-ES and eu.
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("visible");
        QTest::addColumn<QString>("speech");
        QTest::addColumn<QString>("translation");

        // Without a code all four follow from the default entry pt-PT, which is why the
        // translation is pt and not pt-PT.
        QTest::newRow("null") << QString() << "pt-PT"
                              << "pt-PT"
                              << "pt-PT"
                              << "pt";
        QTest::newRow("empty") << ""
                               << "pt-PT"
                               << "pt-PT"
                               << "pt-PT"
                               << "pt";
        QTest::newRow("unknown") << "xx"
                                 << "pt-PT"
                                 << "pt-PT"
                                 << "pt-PT"
                                 << "pt";
        QTest::newRow("pt") << "pt"
                            << "pt"
                            << "pt-PT"
                            << "pt-PT"
                            << "pt";
        QTest::newRow("pt-PT") << "pt-PT"
                               << "pt-PT"
                               << "pt-PT"
                               << "pt-PT"
                               << "pt";
        // Brazilian Portuguese keeps its region in the translation code, while pt-PT is reduced to
        // pt.
        QTest::newRow("PT_br") << "PT_br"
                               << "pt-BR"
                               << "pt-BR"
                               << "pt-BR"
                               << "pt-BR";
        QTest::newRow("en-uk") << "en-uk"
                               << "en-GB"
                               << "en-GB"
                               << "en-GB"
                               << "en";
        QTest::newRow("en") << "en"
                            << "en"
                            << "en-GB"
                            << "en-GB"
                            << "en";
        // Latin America is the widest split: the picker and the translation use es-419, but speech
        // needs a real country and gets es-MX. Spain, further down, is reduced to es for
        // translation.
        QTest::newRow("es-latam") << "es-latam"
                                  << "es-419"
                                  << "es-419"
                                  << "es-MX"
                                  << "es-419";
        QTest::newRow("es-419") << "es-419"
                                << "es-419"
                                << "es-419"
                                << "es-MX"
                                << "es-419";
        QTest::newRow("es-MX") << "es-MX"
                               << "es-419"
                               << "es-419"
                               << "es-MX"
                               << "es-419";
        QTest::newRow("es_ES") << "es_ES"
                               << "es-ES"
                               << "es-ES"
                               << "es-ES"
                               << "es";
        QTest::newRow("nb-NO") << "nb-NO"
                               << "no"
                               << "no"
                               << "nb-NO"
                               << "no";
        QTest::newRow("no") << "no"
                            << "no"
                            << "no"
                            << "nb-NO"
                            << "no";
        QTest::newRow("zh-CN") << "zh-CN"
                               << "zh-Hans"
                               << "zh-Hans"
                               << "zh-CN"
                               << "zh-Hans";
        QTest::newRow("zh-TW") << "zh-TW"
                               << "zh-Hant"
                               << "zh-Hant"
                               << "zh-TW"
                               << "zh-Hant";
        // The unlisted region ends at the default in all four answers, not at fr, because these
        // functions go by code.
        QTest::newRow("fr-CA") << "fr-CA"
                               << "pt-PT"
                               << "pt-PT"
                               << "pt-PT"
                               << "pt";
        // Austria and Switzerland stay separate entries for picker and speech, but both share the
        // translation de.
        QTest::newRow("de-AT") << "de-AT"
                               << "de-AT"
                               << "de-AT"
                               << "de-AT"
                               << "de";
        QTest::newRow("de-CH") << "de-CH"
                               << "de-CH"
                               << "de-CH"
                               << "de-CH"
                               << "de";
        QTest::newRow("eu") << "eu"
                            << "eu"
                            << "eu-ES"
                            << "eu-ES"
                            << "eu";
        // Latin has no region in its speech code, so all four answers are the same.
        QTest::newRow("la") << "la"
                            << "la"
                            << "la"
                            << "la"
                            << "la";
        QTest::newRow("sr") << "sr"
                            << "sr"
                            << "sr"
                            << "sr-RS"
                            << "sr";
    }

    void normalizers() {
        QFETCH(QString, code);
        QFETCH(QString, configured);
        QFETCH(QString, visible);
        QFETCH(QString, speech);
        QFETCH(QString, translation);
        QCOMPARE(PosLocaleCatalog::normalizeConfiguredCode(codeOrNone(code)), configured);
        QCOMPARE(PosLocaleCatalog::normalizeVisibleConfiguredCode(codeOrNone(code)), visible);
        QCOMPARE(PosLocaleCatalog::normalizeSpeechCode(codeOrNone(code)), speech);
        QCOMPARE(PosLocaleCatalog::translationCode(codeOrNone(code)), translation);
    }

    void tryResolveLocale_data() {
        QTest::addColumn<PosLocaleTag>("locale");
        QTest::addColumn<QString>("expected");

        // Here the lookup differs from the one by code: a tag whose country has no entry falls
        // back to the bare language, so fr with CA gives fr.
        QTest::newRow("region falls back to language") << tag("fr", {}, "CA") << "fr";
        QTest::newRow("argentina falls back to es") << tag("es", {}, "AR") << "es";
        QTest::newRow("angola falls back to pt") << tag("pt", {}, "AO") << "pt";
        QTest::newRow("regional entry") << tag("pt", {}, "BR") << "pt-BR";
        // Mexico is the country held in the es-419 entry's locale, so it is found before the
        // fallback that sends Argentina to es.
        QTest::newRow("mexico is latin america") << tag("es", {}, "MX") << "es-419";
        // The script settles the match and HK is ignored, although no entry mentions that country.
        QTest::newRow("script wins over country") << tag("zh", "Hant", "HK") << "zh-Hant";
        QTest::newRow("script without country") << tag("zh", "Hans") << "zh-Hans";
        // A subtag of blanks counts as absent. Taken as a script it would keep pt with BR from
        // matching the regional entry.
        QTest::newRow("blank script is unset") << tag("pt", " ", "BR") << "pt-BR";
        QTest::newRow("blank country is unset") << tag("de", {}, " \t") << "de";
        QTest::newRow("trimmed country") << tag("de", {}, " AT ") << "de-AT";
        // No Serbian entry has a script. Language and country still form sr-RS, the speech code of
        // sr.
        QTest::newRow("unplaced script, speech tag of country") << tag("sr", "Latn", "RS") << "sr";
        // No entry has the language nb, so the match comes from nb and NO together as the speech
        // code nb-NO.
        QTest::newRow("bokmal by its speech tag") << tag("nb", {}, "NO") << "no";
        // Neither step helps here: zh-HK is no entry's speech code, and there is no bare zh to
        // fall back to. resolveLocale therefore gives pt-PT.
        QTest::newRow("chinese of hong kong without script") << tag("zh", {}, "HK") << QString();
        QTest::newRow("chinese without anything") << tag("zh") << QString();
        // A known country does not make up for an unknown language.
        QTest::newRow("unknown language") << tag("xx", {}, "PT") << QString();
        QTest::newRow("empty") << tag({}) << QString();
    }

    void tryResolveLocale() {
        QFETCH(PosLocaleTag, locale);
        QFETCH(QString, expected);
        QCOMPARE(codeOf(PosLocaleCatalog::tryResolveLocale(locale)), expected);
        const QString resolved = expected.isNull() ? QStringLiteral("pt-PT") : expected;
        QCOMPARE(PosLocaleCatalog::resolveLocale(locale).code(), resolved);
    }

    void qtLocales_data() {
        QTest::addColumn<QLocale>("locale");
        // The tag expected from the conversion is held apart from the entry expected from the
        // lookup, so a failure shows which of the two steps went wrong.
        QTest::addColumn<PosLocaleTag>("subtags");
        QTest::addColumn<QString>("expected");

        QTest::newRow("fr_CA") << QLocale("fr_CA") << tag("fr", {}, "CA") << "fr";
        QTest::newRow("pt_BR") << QLocale("pt_BR") << tag("pt", {}, "BR") << "pt-BR";
        QTest::newRow("pt_PT") << QLocale("pt_PT") << tag("pt", {}, "PT") << "pt-PT";
        // QLocale fills in a script for zh_HK, but the tag drops it as the usual one for that
        // place. The lookup sees only zh and HK and finds nothing, unlike a tag that names Hant.
        QTest::newRow("usual script left out")
            << QLocale("zh_HK") << tag("zh", {}, "HK") << QString();
        // The script is dropped here too, but zh with TW matches a speech code, which leads to the
        // right script.
        QTest::newRow("zh_TW") << QLocale("zh_TW") << tag("zh", {}, "TW") << "zh-Hant";
        QTest::newRow("zh_CN") << QLocale("zh_CN") << tag("zh", {}, "CN") << "zh-Hans";
        // Latin is not the usual script for Serbian in Serbia, so it stays in the tag.
        QTest::newRow("unusual script kept")
            << QLocale("sr_Latn_RS") << tag("sr", "Latn", "RS") << "sr";
        // Qt reads no as nb in Norway, so the tag differs from the entry's own locale and gets
        // back to it through the speech code.
        QTest::newRow("norwegian") << QLocale("no") << tag("nb", {}, "NO") << "no";
        // The conversion keeps 419 as the country, while the entry's locale says MX. Both es with
        // 419 and es with MX have to lead to es-419.
        QTest::newRow("latin america") << QLocale("es_419") << tag("es", {}, "419") << "es-419";
        // The C locale turns into a language named C, which matches no entry and so resolves to
        // the default.
        QTest::newRow("C locale") << QLocale::c() << tag("C") << QString();
    }

    void qtLocales() {
        QFETCH(QLocale, locale);
        QFETCH(PosLocaleTag, subtags);
        QFETCH(QString, expected);
        QCOMPARE(PosLocaleTag::fromQLocale(locale), subtags);
        // Passes the QLocale itself and not the tag, so conversion and lookup are checked
        // together.
        QCOMPARE(codeOf(PosLocaleCatalog::tryResolveLocale(locale)), expected);
        const QString resolved = expected.isNull() ? QStringLiteral("pt-PT") : expected;
        QCOMPARE(PosLocaleCatalog::resolveLocale(locale).code(), resolved);
    }

    void toQLocale() {
        QCOMPARE(tag("pt", {}, "PT").toQLocale(), QLocale(QLocale::Portuguese, QLocale::Portugal));
        // Only one part is compared, because QLocale fills in what the tag leaves open, such as a
        // territory for zh with Hant.
        QCOMPARE(tag("zh", "Hant").toQLocale().script(), QLocale::TraditionalHanScript);
        QCOMPARE(tag("es", {}, "MX").toQLocale().territory(), QLocale::Mexico);
        QCOMPARE(tag("en").toQLocale().language(), QLocale::English);
    }

    void normalizeLookupLanguageCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");

        // The answers are two capital letters that name a country, not a language: a Brazilian
        // code gives BR and any other listed Portuguese one PT.
        QTest::newRow("pt_BR") << "pt_BR"
                               << "BR";
        // A bare br is no entry of the catalogue, yet it is accepted, trimmed and put in capitals.
        QTest::newRow("BR") << " br "
                            << "BR";
        QTest::newRow("pt-PT") << "pt-PT"
                               << "PT";
        QTest::newRow("pt") << "pt"
                            << "PT";
        // Galician, Catalan and Basque all share ES with Spanish, with or without a region in the
        // code.
        QTest::newRow("gl-ES") << "gl-ES"
                               << "ES";
        QTest::newRow("ca") << "ca"
                            << "ES";
        QTest::newRow("eu") << "eu"
                            << "ES";
        QTest::newRow("es-MX") << "es-MX"
                               << "ES";
        QTest::newRow("es-419") << "es-419"
                                << "ES";
        // ESG and es ek are neither entry codes nor listed aliases, so the catalogue alone cannot
        // place them. The third old form, es-ga, is also an alias of gl-ES.
        QTest::newRow("legacy ESG") << "ESG"
                                    << "ES";
        QTest::newRow("legacy es ek with blank") << "es ek"
                                                 << "ES";
        QTest::newRow("legacy es-ga") << "es-ga"
                                      << "ES";
        // French, Italian and German lose their region: fr-CH and fr-BE both give FR.
        QTest::newRow("fr-CH") << "fr-CH"
                               << "FR";
        QTest::newRow("fr-BE") << "fr-BE"
                               << "FR";
        QTest::newRow("it-CH") << "it-CH"
                               << "IT";
        QTest::newRow("de-AT") << "de-AT"
                               << "DE";
        QTest::newRow("en-US") << "en-US"
                               << "GB";
        // Two fallbacks are kept apart: a known entry without a lookup language of its own, such
        // as ja or nb-NO, gives GB, while a code without an entry gives PT.
        QTest::newRow("ja") << "ja"
                            << "GB";
        QTest::newRow("speech tag nb-NO") << "nb-NO"
                                          << "GB";
        QTest::newRow("empty") << ""
                               << "PT";
        QTest::newRow("unknown") << "xx"
                                 << "PT";
        // The code is not cut down to fr, so it counts as unknown and gives PT, not FR.
        QTest::newRow("region without entry") << "fr-CA"
                                              << "PT";
    }

    void normalizeLookupLanguageCode() {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(PosLocaleCatalog::normalizeLookupLanguageCode(code), expected);
    }

    void privacyCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");

        // A bare language gets a code with a region here, the same form that the regional entry
        // would suggest.
        QTest::newRow("pt") << "pt"
                            << "pt-pt";
        QTest::newRow("pt-BR") << "pt-BR"
                               << "pt-br";
        QTest::newRow("es-419") << "es-419"
                                << "es-419";
        // Several of these codes are also aliases in the catalogue, but of the regional entry: gl
        // gives es-ga, and looking es-ga up again leads to gl-ES, not back to gl.
        QTest::newRow("gl") << "gl"
                            << "es-ga";
        QTest::newRow("ca-ES") << "ca-ES"
                               << "es-ca";
        QTest::newRow("eu") << "eu"
                            << "eu-es";
        QTest::newRow("en") << "en"
                            << "en-uk";
        QTest::newRow("en-US") << "en-US"
                               << "en-us";
        QTest::newRow("nl-NL") << "nl-NL"
                               << "nl-nk";
        QTest::newRow("ga") << "ga"
                            << "ei-ie";
        QTest::newRow("de-AT") << "de-AT"
                               << "de-au";
        // An entry without a special code uses its own code in lower case, so fr-CH gives fr-ch
        // and a plain az stays as it is.
        QTest::newRow("fr-CH lower-cased") << "fr-CH"
                                           << "fr-ch";
        QTest::newRow("fr-BE lower-cased") << "fr-BE"
                                           << "fr-be";
        QTest::newRow("de-CH lower-cased") << "de-CH"
                                           << "de-ch";
        QTest::newRow("zh-Hans lower-cased") << "zh-Hans"
                                             << "zh-hans";
        QTest::newRow("az as it is") << "az"
                                     << "az";
    }

    void privacyCodes() {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(PosLocaleCatalog::resolve(code).privacyCode(), expected);
    }

    void aliasesOnlyWhereListed() {
        QStringList withAliases;
        for (const PosLocaleDefinition& definition : PosLocaleCatalog::options()) {
            // Only regional entries carry aliases: es-ga belongs to gl-ES, and the bare gl has
            // none. The joined text also fixes the order of the two aliases of es-419.
            if (!definition.aliases().isEmpty()) {
                withAliases << definition.code() + u'=' + definition.aliases().join(u',');
            }
        }
        QCOMPARE(withAliases,
                 QStringList({"ca-ES=es-ca", "nl-NL=nl-nk", "en-GB=en-uk", "gl-ES=es-ga",
                              "de-AT=de-au", "ga-IE=ei-ie", "es-419=es-la,es-latam"}));
    }

    void toolkitTexts() {
        for (const PosLocaleDefinition& definition : PosLocaleCatalog::options()) {
            // Only the language subtag decides, so script and country make no difference to the
            // answer expected.
            const bool expected = !kWithoutToolkitTexts.contains(definition.locale().language);
            QCOMPARE(PosLocaleCatalog::hasToolkitTexts(definition.locale()), expected);
            const PosLocaleTag material = PosLocaleCatalog::materialLocale(definition.code());
            // A known entry without toolkit texts falls back to English, not to the default entry:
            // yi gives en.
            QCOMPARE(material, expected ? definition.locale() : tag("en"));
        }
        // An unknown or empty code takes the other fallback, pt-PT, which has toolkit texts of its
        // own.
        QCOMPARE(PosLocaleCatalog::materialLocale("xx"), tag("pt", {}, "PT"));
        QCOMPARE(PosLocaleCatalog::materialLocale(""), tag("pt", {}, "PT"));
        // The code is resolved first, so the answer is the locale of zh-Hant, with its script, and
        // not zh with the country TW.
        QCOMPARE(PosLocaleCatalog::materialLocale("zh-TW"), tag("zh", "Hant"));
        // Without toolkit texts the layout still follows the language.
        QVERIFY(PosLocaleCatalog::resolve(QStringLiteral("yi")).rtl());
        QVERIFY(PosLocaleCatalog::hasToolkitTexts(PosLocaleCatalog::resolve("ar").locale()));
    }

    void supportedLocales() {
        const QList<PosLocaleTag> locales = PosLocaleCatalog::supportedLocales();
        // Each of the eight languages without toolkit texts has one entry, and 72 - 8 leaves 64.
        QCOMPARE(locales.size(), 64);
        QCOMPARE(locales.first(), tag("az"));
        // yi closes the catalogue but has no toolkit texts, so cy becomes the last locale.
        QCOMPARE(locales.last(), tag("cy"));
        // Starts below the first index, so that the first entry, at 0, passes the strict
        // comparison.
        qsizetype previous = -1;
        for (const PosLocaleTag& locale : locales) {
            QVERIFY(!kWithoutToolkitTexts.contains(locale.language));
            QCOMPARE(locales.count(locale), 1);
            // Catalogue order.
            const auto& options = PosLocaleCatalog::options();
            // Finds the position of the entry that owns this locale. Comparing whole tags works
            // because no two of these locales are equal.
            const auto at = std::find_if(options.begin(), options.end(),
                                         [&](const auto& d) { return d.locale() == locale; });
            QVERIFY(at != options.end());
            // Strictly rising positions prove the order; a swapped or repeated locale would fail.
            QVERIFY(at - options.begin() > previous);
            previous = at - options.begin();
        }
        QVERIFY(locales.contains(tag("zh", "Hans")));
        // This locale comes from es-419, the entry that holds the country MX.
        QVERIFY(locales.contains(tag("es", {}, "MX")));
        QVERIFY(locales.contains(tag("pt")));
        QVERIFY(locales.contains(tag("pt", {}, "BR")));
    }
};

// Creates a core application without a window system, so the tests run where there is no display.
QTEST_GUILESS_MAIN(TestPosLocaleCatalog)
#include "tst_pos_locale_catalog.moc"
