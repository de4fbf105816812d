/*
 * Checks how a locale becomes a translation code, and how that code leads to a text or a language
 * label. Lookups try the loaded assets first, then the built-in tables with their bases, then
 * Portuguese, and finally return the key itself. The data-driven tests feed one case per row into
 * a matching slot, while the others set up their own assets, files or configured language. Assets
 * and the configured language are state shared by the whole process, so the tests reset them
 * around their work. Table loading itself is tested against small JSON files in a temporary
 * directory.
 */
#include "i18n/pos_locale_catalog.h"
#include "i18n/pos_locale_controller.h"
#include "i18n/pos_text.h"
#include "i18n/pos_text_tables.h"
#include "i18n/pos_translation_assets.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// QTest stores each data column as a meta type, so this declaration lets a section be a column in
// builtInTablesAgreeWithPortuguese_data. It has to stay outside the anonymous namespace and before
// the class that uses it.
Q_DECLARE_METATYPE(PosTextSection)

namespace {

// Both JSON documents are passed on every call. A test that names only translations therefore also
// loads an empty object for the language names, and useAssets("{}") serves as a full reset.
void useAssets(const char* translations, const char* languageNames = "{}") {
    PosTranslationAssets::loadFromJson(QByteArray(translations), QByteArray(languageNames));
}

// Returns the placeholders of a text as a sorted list. Sorting lets a translation move them, so
// "{current}/{max}" and "{max}/{current}" compare equal. Repeats are kept, so "{a}-{a}" gives two
// entries and differs from a text with a single "{a}".
QStringList placeholdersOf(const QString& text) {
    // At least one letter, digit or underscore must stand between the braces, so "{}" and an
    // unclosed "{b" do not count. Being static, the expression is built once and reused for every
    // text compared.
    static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z0-9_]+\\}"));
    QStringList found;
    for (const auto& match : placeholder.globalMatch(text)) {
        found << match.captured();
    }
    found.sort();
    return found;
}

const PosLocaleDefinition& entry(const QString& code) {
    return PosLocaleCatalog::resolve(code);
}

}  // namespace

// QTest runs each private slot as a test and calls a slot X once per row of X_data. A new
// data-driven test needs both slots, with the column names and types in X_data matching the QFETCH
// lines in X.
class TestPosText : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each test and each data row, so built-in lookups start without asset texts that
    // could hide them.
    void init() { useAssets("{}"); }
    void cleanup() { useAssets("{}"); }

    // Each row gives the device's language, script and country plus an optional configured code. A
    // null QString in the configured column stands for "nothing configured", which differs from
    // the blank string used in one row.
    void translationCode_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("expected");
        // A Spanish locale for Mexico goes to the Latin American code es-419, not to plain es.
        QTest::newRow("es_MX") << "es"
                               << ""
                               << "MX" << QString() << "es-419";
        QTest::newRow("pt_BR") << "pt"
                               << ""
                               << "BR" << QString() << "pt-BR";
        QTest::newRow("zh Hant") << "zh"
                                 << "Hant"
                                 << "" << QString() << "zh-Hant";
        // Here the country makes no difference to the translation: de with AT gives plain de.
        QTest::newRow("de_AT") << "de"
                               << ""
                               << "AT" << QString() << "de";
        QTest::newRow("bare language") << "nl"
                                       << ""
                                       << "" << QString() << "nl";
        // A device language that the catalogue does not hold ends at pt, so a code comes out for
        // it too.
        QTest::newRow("outside the catalogue") << "xx"
                                               << ""
                                               << "" << QString() << "pt";
        QTest::newRow("configured wins") << "en"
                                         << ""
                                         << "GB"
                                         << "pt_BR"
                                         << "pt-BR";
        // Two spaces are a non-null string, so they do reach the constructor as a configured
        // value. They must be treated as no choice, leaving the device's fr in force.
        QTest::newRow("blank configured ignored") << "fr"
                                                  << ""
                                                  << "FR"
                                                  << "  "
                                                  << "fr";
        // The configured fo is kept as it is, even though no built-in table exists for it. The
        // fallback to Portuguese happens later, when a text is looked up.
        QTest::newRow("configured unknown") << "en"
                                            << ""
                                            << ""
                                            << "fo"
                                            << "fo";
    }

    void translationCode() {
        QFETCH(QString, language);
        QFETCH(QString, script);
        QFETCH(QString, country);
        QFETCH(QString, configured);
        QFETCH(QString, expected);
        // The test is isNull and not isEmpty on purpose: a blank configured value must be handed
        // over so that PosText itself is seen to ignore it.
        const PosText text(PosLocaleTag{language, script, country},
                           configured.isNull() ? std::nullopt : std::optional(configured));
        QCOMPARE(text.translationCode(), expected);
    }

    // Asset under the code, then its primary subtag; an empty text found there is
    // the text.
    void assetComesFirstAndAnEmptyEntryWins() {
        // The three languages cover an entry in the primary subtag that is empty, one set for the
        // region, and one reached from a script code such as zh-Hant.
        useAssets(R"({"pt": {"ui": {"back": ""}, "config": {"title": "Título do asset"}},
                      "pt-BR": {"ui": {"exit": "Sair BR"}},
                      "zh": {"login": {"signIn": "登录"}}})");
        // The asset has no pt-PT, so pt is asked and its empty text is returned. The built-in
        // Portuguese text must not replace it.
        QCOMPARE(PosText::fromCode("pt-PT").ui("back"), QString(""));
        QCOMPARE(PosText::fromCode("pt-BR").ui("back"), QString(""));
        QCOMPARE(PosText::fromCode("pt-BR").ui("exit"), QString("Sair BR"));
        // The lookup goes from pt-PT to pt and not across to pt-BR, so "Sair BR" is not seen and
        // the built-in "Sair" is the result.
        QCOMPARE(PosText::fromCode("pt-PT").ui("exit"), QString("Sair"));
        QCOMPARE(PosText::fromCode("pt-BR").config("title"), QString("Título do asset"));
        QCOMPARE(PosText::fromCode("zh-Hant").signIn(), QString("登录"));
        // The asset's section for the code lacks the key: its primary subtag is asked.
        useAssets(R"({"pt-BR": {"ui": {}}, "pt": {"ui": {"back": "Recuar"}}})");
        QCOMPARE(PosText::fromCode("pt-BR").ui("back"), QString("Recuar"));
    }

    // The rows follow the built-in chain: a text from the language's own table, one inherited from
    // a base, Portuguese for a language without a table, and the key when no table holds it. No
    // assets are loaded here, so every expected text comes from the tables or is the key.
    void builtInLookup_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ca sets it") << "ca"
                                    << "back"
                                    << "Torna";
        QTest::newRow("ca takes Spanish") << "ca-ES"
                                          << "tables"
                                          << "Mesas";
        QTest::newRow("ca takes Portuguese") << "ca"
                                             << "printFailed"
                                             << "Falha ao imprimir: {error}";
        QTest::newRow("fr takes Portuguese") << "fr"
                                             << "printFailed"
                                             << "Falha ao imprimir: {error}";
        QTest::newRow("it takes French") << "it"
                                         << "sendEmail"
                                         << "Invia per email";
        // Italian inherits from French, so a key that the Italian table leaves unset shows French
        // and does not go straight to Portuguese.
        QTest::newRow("it inherits French") << "it"
                                            << "selectTerminal"
                                            << "Choisissez le terminal";
        QTest::newRow("ga takes English") << "ga"
                                          << "activity"
                                          << "Activity";
        QTest::newRow("de sets it") << "de-AT"
                                    << "print"
                                    << "Drucken";
        // The Portuguese text is what a German user sees for this key, because no nearer table
        // sets it.
        QTest::newRow("color everywhere") << "de"
                                          << "color"
                                          << "Cor";
        QTest::newRow("pt-BR sets it") << "pt-BR"
                                       << "searchHistory"
                                       << "Buscar por nota, série, número, cliente ou CPF/CNPJ";
        // The Brazilian table holds its differences over the Portuguese one, so a key it does not
        // set keeps the Portuguese wording.
        QTest::newRow("pt-BR keeps Portugal") << "pt-BR"
                                              << "supplier"
                                              << "Fornecedor";
        QTest::newRow("es-419 uses es") << "es-419"
                                        << "back"
                                        << "Volver";
        // Japanese has no built-in table under its code or primary subtag, so the lookup ends in
        // the Portuguese table.
        QTest::newRow("no table") << "ja"
                                  << "back"
                                  << "Voltar";
        QTest::newRow("zh-Hans no table") << "zh-Hans"
                                          << "cancel"
                                          << "Cancelar";
        // When even Portuguese lacks the key, the key comes back unchanged. A mistyped key
        // therefore shows up on screen as its own name and raises no error.
        QTest::newRow("no table holds it") << "nl"
                                           << "colorBlue"
                                           << "colorBlue";
    }

    void builtInLookup() {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(PosText::fromCode(code).ui(key), expected);
    }

    // The same key can exist in one section and be unknown in another. "title" has a config text
    // but no ui text, so ui returns the key and does not borrow from config.
    void sectionsAreSeparate() {
        const PosText text = PosText::fromCode("es-419");
        QCOMPARE(text.config("title"), QString("Configuración inicial"));
        QCOMPARE(text.badLogin(), QString("ID o PIN incorrectos"));
        QCOMPARE(text.config("company"), QString("company"));
        QCOMPARE(text.ui("title"), QString("title"));
        QCOMPARE(PosText::fromCode("pt-BR").config("saveEnter"), QString("Salvar e entrar"));
        QCOMPARE(PosText::fromCode("pt-BR").config("title"), QString("Configuração inicial"));
        QCOMPARE(PosText::fromCode("ja").config("title"), QString("Configuração inicial"));
    }

    void signInAccessors() {
        const PosText brazil = PosText::fromCode("pt-BR");
        QCOMPARE(brazil.username(), QString("Usuário"));
        QCOMPARE(brazil.connectionError(), QString("Falha ao conectar ao servidor"));
        QCOMPARE(brazil.badLogin(), QString("ID ou PIN incorretos"));
        QCOMPARE(PosText::fromCode("ja").signIn(), QString("Entrar"));
        // The order of the arguments matters: the first fills the user name and the second the
        // password, and swapping them would still compile.
        QCOMPARE(PosText::fromCode("pt").demoAccess("Test", "kwol"),
                 QString("Teste: utilizador Test | senha kwol"));
        QCOMPARE(PosText::fromCode("en").manualApiBody("pos.example.com"),
                 QString("Use pos.example.com with HTTPS. The app adds /service.asmx "
                         "automatically."));
        // Only the inserted value is checked, so the German wording can change without breaking
        // this line.
        QVERIFY(PosText::fromCode("de").manualLoginBody("Demo", "x1").contains("Demo"));
        // A sign-in text is returned as found, without filling placeholders.
        useAssets(R"({"en": {"login": {"signIn": "Go {user}"}}})");
        QCOMPARE(PosText::fromCode("en").signIn(), QString("Go {user}"));
    }

    // Covers how values are put into a text, including values that are null, absent, surplus or
    // that contain braces themselves. The rows are read as pt-PT, so the expected texts are
    // Portuguese.
    void placeholders_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<PosTextParams>("params");
        QTest::addColumn<QString>("expected");
        QTest::newRow("reference")
            << "ui"
            << "partialIssue" << PosTextParams{{"reference", "A1"}} << "Emitir parcial · A1";
        // A null value still counts as given and is written as empty text, leaving "Ativo: ". A
        // value that is not given at all leaves its placeholder in place, as the next rows show.
        QTest::newRow("null value")
            << "ui"
            << "activeTerminal" << PosTextParams{{"terminal", QVariant()}} << "Ativo: ";
        QTest::newRow("numbers") << "config"
                                 << "characters" << PosTextParams{{"current", 3}, {"max", 15}}
                                 << "3/15 caracteres";
        QTest::newRow("no values keeps the placeholder")
            << "config"
            << "savedApis" << PosTextParams{} << "APIs gravadas: {count}";
        QTest::newRow("value without placeholder")
            << "config"
            << "pinLocked" << PosTextParams{{"seconds", 30}, {"other", "x"}}
            << "Aguarde 30 segundos antes de tentar novamente.";
        QTest::newRow("placeholder without value")
            << "config"
            << "characters" << PosTextParams{{"current", 3}} << "3/{max} caracteres";
        // The key is unknown, so it becomes the text, and filling happens after that fallback:
        // {thing} inside the key turns into "key".
        QTest::newRow("the key itself is filled")
            << "ui"
            << "no {thing} here" << PosTextParams{{"thing", "key"}} << "no key here";
        // Filled values are not scanned again. The error text brings in "{email}", which stays as
        // it is even though a value named email was passed.
        QTest::newRow("value is not filled again")
            << "ui"
            << "printFailed" << PosTextParams{{"error", "bad {email}"}, {"email", "x@y"}}
            << "Falha ao imprimir: bad {email}";
        // Both {a} are replaced by 1.5, while "{b" has no closing brace and is copied as plain
        // text.
        QTest::newRow("every occurrence")
            << "ui"
            << "{a}-{a}-{b" << PosTextParams{{"a", 1.5}} << "1.5-1.5-{b";
        // Only the inner {a} is a placeholder. The outer pair of braces stays, giving "{x}".
        QTest::newRow("braces around") << "ui"
                                       << "{{a}}" << PosTextParams{{"a", "x"}} << "{x}";
    }

    void placeholders() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(PosTextParams, params);
        QFETCH(QString, expected);
        const PosText text = PosText::fromCode("pt-PT");
        // Any section name other than "ui" is read as config, so rows for another section would
        // need a new branch here.
        QCOMPARE(section == "ui" ? text.ui(key, params) : text.config(key, params), expected);
    }

    // A label is taken in the display language when the built-in names have one, and otherwise in
    // the language's own words. For example, es-ES shown in Portuguese is "Castelhano (Espanha)",
    // while az has no Portuguese label and shows as "Azərbaycanca".
    void localeLabels_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pt pt-PT") << "pt-PT"
                                  << "pt-PT"
                                  << "Português (Portugal)";
        QTest::newRow("pt es-ES") << "pt-PT"
                                  << "es-ES"
                                  << "Castelhano (Espanha)";
        QTest::newRow("pt gl-ES") << "pt-PT"
                                  << "gl-ES"
                                  << "Galego (Espanha)";
        QTest::newRow("pt nl-NL") << "pt-PT"
                                  << "nl-NL"
                                  << "Holandês (Países Baixos)";
        QTest::newRow("pt az native") << "pt-PT"
                                      << "az"
                                      << "Azərbaycanca";
        // Without a country the label has no part in brackets, in contrast to the gl-ES row above.
        QTest::newRow("pt bare gl native") << "pt-PT"
                                           << "gl"
                                           << "Galego";
        QTest::newRow("es-419") << "es-419"
                                << "es-419"
                                << "Castellano (América Latina)";
        QTest::newRow("de de-AT") << "de"
                                  << "de-AT"
                                  << "Deutsch (Österreich)";
        // A display language without labels of its own uses the native name. It does not fall back
        // to the Portuguese labels, unlike the lookup of ordinary texts.
        QTest::newRow("zh-Hant native") << "zh-Hant"
                                        << "fr-FR"
                                        << "Français (France)";
        QTest::newRow("ja native") << "ja"
                                   << "pt-PT"
                                   << "Português (Portugal)";
    }

    void localeLabels() {
        QFETCH(QString, display);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(PosText::fromCode(display).localeLabel(entry(code)), expected);
    }

    void localeLabelsFromTheAsset() {
        useAssets("{}", R"({"en": {"az": "Azerbaijani", "fr-FR": "  "},
                             "pt": {"de-AT": "Alemão austríaco"}})");
        // The names have no pt-BR entry, so its primary subtag pt is asked, just as for asset
        // texts.
        QCOMPARE(PosText::fromCode("pt-BR").localeLabel(entry("de-AT")),
                 QString("Alemão austríaco"));
        // Every display language falls back to the English names of the asset.
        QCOMPARE(PosText::fromCode("pt-PT").localeLabel(entry("az")), QString("Azerbaijani"));
        // A blank asset name gives the native name, not the built-in label.
        QCOMPARE(PosText::fromCode("pt-PT").localeLabel(entry("fr-FR")),
                 QString("Français (France)"));
        // The asset names it-IT in neither pt nor en, so the built-in Portuguese label is used.
        // Compare fr-FR above, where a blank entry is present and rules that label out.
        QCOMPARE(PosText::fromCode("pt-PT").localeLabel(entry("it-IT")),
                 QString("Italiano (Itália)"));
    }

    // Tables are read as they are asked for; a derived table holds its base's
    // texts under its own, and a table that cannot be built reads Portuguese.
    void tablesOfFiles_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("own text") << "en"
                                  << "title"
                                  << "Sign in";
        QTest::newRow("from its base") << "en"
                                       << "only"
                                       << "só";
        // No en_GB table is written, so the code falls back to the en table.
        QTest::newRow("by primary subtag") << "en-GB"
                                           << "title"
                                           << "Sign in";
        QTest::newRow("region table over its base") << "en-US"
                                                    << "title"
                                                    << "Log in";
        // loop1 and loop2 name each other as base, so neither can be built. The result is the
        // Portuguese "Entrar" and not loop1's own "One".
        QTest::newRow("circular base") << "loop1"
                                       << "title"
                                       << "Entrar";
        // A base that does not exist rejects the whole table, so even the title that orphan sets
        // itself is not used.
        QTest::newRow("missing base") << "orphan"
                                      << "title"
                                      << "Entrar";
        QTest::newRow("not JSON") << "broken"
                                  << "title"
                                  << "Entrar";
        QTest::newRow("no table") << "xx"
                                  << "title"
                                  << "Entrar";
        // Joined to the login directory, this code would lead to the existing en.json and give
        // "Sign in". Expecting "Entrar" shows that a code is not followed as a path.
        QTest::newRow("no such path") << "../login/en"
                                      << "title"
                                      << "Entrar";
    }

    void tablesOfFiles() {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QString, text);
        // The directory is deleted when this object is destroyed. It is declared before the tables
        // so that the files still exist whenever a table is read from them.
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        QVERIFY(QDir(directory.path()).mkpath(QStringLiteral("login")));
        // Writes one login table. The file object is local to the lambda, so it is closed and its
        // content flushed before the tables are read.
        const auto write = [&](const QString& name, const QByteArray& content) {
            QFile file(
                directory.filePath(QStringLiteral("login/") + name + QStringLiteral(".json")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        };
        write(QStringLiteral("pt"), R"({"texts": {"title": "Entrar", "only": "só"}})");
        write(QStringLiteral("en"), R"({"base": "pt", "texts": {"title": "Sign in"}})");
        // File names use an underscore where codes use a hyphen, so en-US finds en_US. Its base en
        // has the base pt in turn, which makes a chain of three tables.
        write(QStringLiteral("en_US"), R"({"base": "en", "texts": {"title": "Log in"}})");
        write(QStringLiteral("loop1"), R"({"base": "loop2", "texts": {"title": "One"}})");
        write(QStringLiteral("loop2"), R"({"base": "loop1", "texts": {"title": "Two"}})");
        write(QStringLiteral("orphan"), R"({"base": "gone", "texts": {"title": "Orphan"}})");
        write(QStringLiteral("broken"), "{\"texts\": ");
        const PosTextTables tables(directory.path());
        QCOMPARE(tables.text(PosTextSection::Login, code, key), std::optional<QString>(text));
        // Only tables that can be built are listed, in this order. loop1, loop2, orphan and broken
        // are left out, although their files exist.
        QCOMPARE(tables.tableKeys(PosTextSection::Login), QStringList({"en", "en_US", "pt"}));
        // No ui directory was created, so even Portuguese has no table in that section and the
        // result is a null pointer. Callers of table() have to check for it.
        QCOMPARE(tables.table(PosTextSection::Ui, QStringLiteral("pt")), nullptr);
    }

    // The counts are the exact number of Portuguese keys in each section. Adding or removing a key
    // there means changing the number here as well.
    void builtInTablesAgreeWithPortuguese_data() {
        QTest::addColumn<PosTextSection>("section");
        QTest::addColumn<int>("keyCount");
        QTest::newRow("login") << PosTextSection::Login << 51;
        QTest::newRow("ui") << PosTextSection::Ui << 312;
        QTest::newRow("config") << PosTextSection::Config << 82;
    }

    void builtInTablesAgreeWithPortuguese() {
        QFETCH(PosTextSection, section);
        QFETCH(int, keyCount);
        const PosTextTables& tables = PosTextTables::builtIn();
        // The list is compared in order and is the same for each section, so a new language needs
        // a table in all three sections and an entry here.
        QCOMPARE(tables.tableKeys(section),
                 QStringList({"ca", "de", "en", "es", "es_419", "eu", "fr", "ga", "gl", "it", "nl",
                              "pt", "pt_BR"}));
        const PosTextTables::Table* portuguese = tables.table(section, "pt");
        QVERIFY(portuguese != nullptr);
        QCOMPARE(portuguese->size(), keyCount);
        const QList<QString> keys = portuguese->keys();
        const QSet<QString> expectedKeys(keys.cbegin(), keys.cend());
        for (const QString& tableKey : tables.tableKeys(section)) {
            const PosTextTables::Table* table = tables.table(section, tableKey);
            const QList<QString> ownKeys = table->keys();
            // A table includes the texts of its bases, so a partial translation still has the full
            // set of keys. The comparison fails when a table has a key that Portuguese lacks, or
            // does not inherit the rest. Sets are used so that order does not matter.
            QCOMPARE(QSet<QString>(ownKeys.cbegin(), ownKeys.cend()), expectedKeys);
            for (auto it = table->cbegin(); it != table->cend(); ++it) {
                // A translation must use the same placeholders as the Portuguese text, since
                // callers pass the same values whatever the language. On failure the message names
                // the table, the key and the text.
                QVERIFY2(
                    placeholdersOf(it.value()) == placeholdersOf(portuguese->value(it.key())),
                    qPrintable(QStringLiteral("%1/%2: %3").arg(tableKey, it.key(), it.value())));
                // A blank built-in text would be shown as it is. This is stricter than the rule
                // for assets, where an empty entry is accepted as the text.
                QVERIFY2(!it.value().trimmed().isEmpty(), qPrintable(tableKey + u'/' + it.key()));
            }
        }
    }

    void passwordHintIsTheSameEverywhere() {
        for (const char* code : {"pt", "pt-BR", "es", "ca", "gl", "eu", "fr", "de", "ga"}) {
            QCOMPARE(PosText::fromCode(QString(code)).passwordHint(), QString("********"));
        }
    }

    void configuredLanguage() {
        // The controller is one shared instance, so any earlier choice is cleared first. The spy
        // is created after this call, so that reset is not part of the counts below.
        PosLocaleController::followDevice();
        QSignalSpy changed(&PosLocaleController::instance(),
                           &PosLocaleController::configuredCodeChanged);
        QCOMPARE(PosLocaleController::configuredCode(), std::nullopt);
        QCOMPARE(PosText::of(QLocale("en_GB")).signIn(), QString("Sign in"));

        PosLocaleController::useConfiguredCode(QString("fo"));
        QCOMPARE(PosLocaleController::configuredCode(), std::optional<QString>("fo"));
        // PosText::of follows the configured code: fo has no table, so Portuguese is shown.
        // Building PosText directly from a locale, as in the next line, leaves the configured code
        // out and stays English.
        QCOMPARE(PosText::of(QLocale("en_GB")).signIn(), QString("Entrar"));
        QCOMPARE(PosText(QLocale("en_GB")).signIn(), QString("Sign in"));
        QCOMPARE(changed.count(), 1);

        // Setting the same code again must not emit the signal, so the count stays at 1.
        PosLocaleController::useConfiguredCode(QString("fo"));
        QCOMPARE(changed.count(), 1);
        // A code outside the catalogue is stored as pt-PT, whereas fo was kept. The next call
        // shows that letter case and the underscore are normalised: "PT_br" is stored as "pt-BR".
        PosLocaleController::useConfiguredCode(QString("xx"));
        QCOMPARE(PosLocaleController::configuredCode(), std::optional<QString>("pt-PT"));
        PosLocaleController::useConfiguredCode(QString("PT_br"));
        QCOMPARE(PosLocaleController::configuredCode(), std::optional<QString>("pt-BR"));
        // Clears the choice again so that the shared controller does not carry pt-BR into later
        // code.
        PosLocaleController::followDevice();
        QCOMPARE(PosLocaleController::configuredCode(), std::nullopt);
        // The four signals come from fo, pt-PT, pt-BR and the return to the device. The repeated
        // fo adds none.
        QCOMPARE(changed.count(), 4);
    }
};

// Supplies main() with a core application and no GUI, which is enough because the tests handle
// only text and files. The moc file is included below because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestPosText)
#include "tst_pos_text.moc"
