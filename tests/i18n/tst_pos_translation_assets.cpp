/*
 * Checks the translated texts and language names that PosTranslationAssets keeps for the whole
 * process. Some tests load the shipped assets and ask for texts through PosText, others feed small
 * JSON documents to loadFromJson, and the consistency checks read the shipped files as plain JSON
 * to compare them with the locale catalogue and the built-in Portuguese table. Because the loaded
 * data is static, a test loads what it needs first and cleanup() empties it afterwards. The last
 * tests hold the failures: the exception type, its Portuguese message, and that a refused load
 * leaves the earlier data in place.
 */
#include "foundation/pos_exception.h"
#include "i18n/pos_locale_catalog.h"
#include "i18n/pos_text.h"
#include "i18n/pos_text_tables.h"
#include "i18n/pos_translation_assets.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <exception>

namespace {

// A file that cannot be opened, text that does not parse and a root that is not an object all come
// back as an empty object. A loop over that result checks nothing, so emptiness has to be tested
// apart.
QJsonObject shippedAsset(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Repeats are kept and the list is sorted, so two texts match when they use the same placeholders
// equally often, in whatever order. "{b} of {a}" matches "{a}: {b}", but a text with {a} twice
// does not match one with it once.
QStringList placeholdersOf(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z0-9_]+\\}"));
    QStringList found;
    for (const auto& match : placeholder.globalMatch(text)) {
        found << match.captured();
    }
    found.sort();
    return found;
}

// QCoro::waitFor never returns from a task that throws; this one hands the
// failure back instead.
QCoro::Task<> recordFailure(QCoro::Task<> task, std::exception_ptr* failure) {
    // On success the pointer is left as it was, so a caller that starts with a null one can tell
    // the two ends apart. It must stay valid until the task ends.
    try {
        co_await std::move(task);
    } catch (...) {
        *failure = std::current_exception();
    }
}

// A name that matches no section gives Ui, so its keys are then looked for among the Ui texts.
PosTextSection sectionNamed(const QString& name) {
    for (const PosTextSection section : allPosTextSections) {
        if (posTextSectionName(section) == name) {
            return section;
        }
    }
    return PosTextSection::Ui;
}

}  // namespace

class TestPosTranslationAssets : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this after every test function and every data row, so no loaded text carries
    // over into the next.
    void cleanup() { PosTranslationAssets::loadFromJson("{}", "{}"); }

    void shippedAssetsLoad() {
        POS_AWAIT(PosTranslationAssets::load());
        QCOMPARE(PosText::fromCode("ja").signIn(), QString("ログイン"));
        QCOMPARE(PosText::fromCode("no").badLogin(), QString("Feil ID eller PIN"));
        // The argument takes the place of {error} in the text.
        QCOMPARE(PosText::fromCode("es-419").ui("printFailed", {{"error", "x"}}),
                 QString("Error al imprimir: x"));
        QCOMPARE(PosText::fromCode("pt-BR").ui("colorBlue"), QString("Azul"));
        QCOMPARE(PosText::fromCode("pt-PT").localeLabel(PosLocaleCatalog::resolve("az")),
                 QString("Azeri"));
        // A regional locale is labelled with its language and, in brackets, its region, both in
        // the display language.
        QCOMPARE(PosText::fromCode("pt-BR").localeLabel(PosLocaleCatalog::resolve("es-ES")),
                 QString("Espanhol (Espanha)"));
        QCOMPARE(PosText::fromCode("pt-BR").localeLabel(PosLocaleCatalog::resolve("de-AT")),
                 QString("Alemão (Áustria)"));
        // Japanese has no name for Welsh here, so the English one is shown.
        QCOMPARE(PosText::fromCode("ja").localeLabel(PosLocaleCatalog::resolve("cy")),
                 QString("Welsh"));
    }

    void everyCatalogueLanguageHasAName() {
        POS_AWAIT(PosTranslationAssets::load());
        for (const PosLocaleDefinition& definition : PosLocaleCatalog::options()) {
            // English is what other display languages fall back to, so a gap or a blank name here
            // would leave nothing to show.
            const auto name = PosTranslationAssets::languageName("en", definition.code());
            QVERIFY2(name && !name->trimmed().isEmpty(), qPrintable(definition.code()));
        }
        // A display language that has names names every language, so that none
        // of them falls back to English; a regional one only refines its base.
        const QJsonObject names = shippedAsset(PosTranslationAssets::kLanguageNamesPath);
        for (auto display = names.begin(); display != names.end(); ++display) {
            const QJsonObject entries = display.value().toObject();
            // "pt-BR" gives "pt", while a key without a region gives itself and so has no base to
            // look in.
            const QString base = display.key().section(u'-', 0, 0);
            for (const PosLocaleDefinition& definition : PosLocaleCatalog::options()) {
                // A code missing under pt-BR still counts as named when pt has it.
                const bool named = entries.contains(definition.code()) ||
                                   (base != display.key() &&
                                    names.value(base).toObject().contains(definition.code()));
                QVERIFY2(named, qPrintable(display.key() + u' ' + definition.code()));
            }
            for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
                // The other direction: no entry may be for a code the catalogue lacks, nor for a
                // spelling it resolves to a different code. tryResolve goes first, so the codes
                // are compared only for a known entry.
                QVERIFY2(PosLocaleCatalog::tryResolve(entry.key()) != nullptr &&
                             PosLocaleCatalog::resolve(entry.key()).code() == entry.key(),
                         qPrintable(display.key() + u' ' + entry.key()));
            }
        }
    }

    // Every shipped text is for a key the system knows (from the Portuguese
    // table or the Portuguese asset) and carries its placeholders.
    void shippedTranslationsMatchPortuguese() {
        const QJsonObject translations = shippedAsset(PosTranslationAssets::kTranslationsPath);
        // Without this a missing or unreadable asset would pass, as the loops below would have
        // nothing to visit.
        QVERIFY(!translations.isEmpty());
        const QJsonObject portugueseAsset = translations.value("pt").toObject();
        for (auto code = translations.begin(); code != translations.end(); ++code) {
            // The key must already be in the form translationCode gives, not one that it turns
            // into another code.
            QVERIFY2(PosLocaleCatalog::translationCode(code.key()) == code.key(),
                     qPrintable(code.key()));
            const QJsonObject sections = code.value().toObject();
            for (auto section = sections.begin(); section != sections.end(); ++section) {
                const PosTextTables::Table* portuguese = PosTextTables::builtIn().table(
                    sectionNamed(section.key()), QStringLiteral("pt"));
                // A failed check returns from the test, so the table is not dereferenced below
                // when it is null.
                QVERIFY(portuguese != nullptr);
                const QJsonObject portugueseExtra = portugueseAsset.value(section.key()).toObject();
                const QJsonObject texts = section.value().toObject();
                for (auto text = texts.begin(); text != texts.end(); ++text) {
                    const QString where = code.key() + u'/' + section.key() + u'/' + text.key();
                    QVERIFY2(text.value().isString() && !text.value().toString().isEmpty(),
                             qPrintable(where));
                    // The built-in table wins over the asset when both have the key. A key in
                    // neither gives an empty original, but the next check stops the test before
                    // that is compared.
                    const QString original = portuguese->contains(text.key())
                                                 ? portuguese->value(text.key())
                                                 : portugueseExtra.value(text.key()).toString();
                    QVERIFY2(
                        portuguese->contains(text.key()) || portugueseExtra.contains(text.key()),
                        qPrintable(where));
                    QVERIFY2(placeholdersOf(text.value().toString()) == placeholdersOf(original),
                             qPrintable(where));
                }
            }
        }
    }

    void leavesBecomeText_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // A JSON null becomes an empty text, not the word "null".
        QTest::newRow("null") << "nothing"
                              << "";
        QTest::newRow("integer") << "count"
                                 << "3";
        QTest::newRow("decimal") << "rate"
                                 << "1.5";
        QTest::newRow("boolean") << "flag"
                                 << "true";
        // A list comes back as compact JSON, without the space that the source has after its
        // comma.
        QTest::newRow("list") << "list"
                              << R"([1,"x"])";
        QTest::newRow("text") << "back"
                              << "Recuar";
    }

    void leavesBecomeText() {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        PosTranslationAssets::loadFromJson(R"({"pt": {"ui": {"nothing": null, "count": 3,
            "rate": 1.5, "flag": true, "list": [1, "x"], "back": "Recuar"}}})",
                                           "{}");
        QCOMPARE(PosTranslationAssets::text("pt", PosTextSection::Ui, key), expected);
    }

    // Each row spoils one document and leaves the other a valid empty object, so the failure can
    // only come from the spoiled one.
    void badAssetsFailAndKeepWhatWasLoaded_data() {
        QTest::addColumn<QByteArray>("translations");
        QTest::addColumn<QByteArray>("names");
        QTest::newRow("translations not JSON") << QByteArray("{\"pt\": ") << QByteArray("{}");
        QTest::newRow("translations a list") << QByteArray("[]") << QByteArray("{}");
        QTest::newRow("language member a list") << QByteArray(R"({"pt": []})") << QByteArray("{}");
        QTest::newRow("section a text")
            << QByteArray(R"({"pt": {"ui": "Voltar"}})") << QByteArray("{}");
        QTest::newRow("names not JSON") << QByteArray("{}") << QByteArray("nomes");
        QTest::newRow("display member a text")
            << QByteArray("{}") << QByteArray(R"({"en": "English"})");
    }

    void badAssetsFailAndKeepWhatWasLoaded() {
        QFETCH(QByteArray, translations);
        QFETCH(QByteArray, names);
        // Known good data goes in first. In the rows with bad names the translations are valid but
        // empty, so storing them before the names are checked would lose "Recuar": both documents
        // must pass before either replaces what is held.
        PosTranslationAssets::loadFromJson(R"({"pt": {"ui": {"back": "Recuar"}}})",
                                           R"({"en": {"az": "Azerbaijani"}})");
        QVERIFY_THROWS_EXCEPTION(FormatException,
                                 PosTranslationAssets::loadFromJson(translations, names));
        QCOMPARE(PosTranslationAssets::text("pt", PosTextSection::Ui, "back"), QString("Recuar"));
        // There are no Portuguese names loaded, so this answer is the English one.
        QCOMPARE(PosTranslationAssets::languageName("pt", "az"), QString("Azerbaijani"));
    }

    void missingAssetFailsTheLoad() {
        std::exception_ptr failure;
        POS_AWAIT(
            recordFailure(PosTranslationAssets::load(":/assets/missing.json",
                                                     PosTranslationAssets::kLanguageNamesPath),
                          &failure));
        // A null pointer means that the load succeeded, and rethrowing a null one is undefined.
        QVERIFY(failure);
        try {
            // Rethrown to check its type: anything but a PlainException passes the handler and
            // fails the test.
            std::rethrow_exception(failure);
        } catch (const PlainException& error) {
            QVERIFY(error.userText().startsWith("Exception: Não foi possível ler"));
        }
    }

    void badAssetMessageIsPortuguese() {
        try {
            PosTranslationAssets::loadFromJson(R"({"pt": []})", "{}");
            // Reached only when nothing was thrown.
            QFAIL("a list was accepted as a language member");
        } catch (const FormatException& error) {
            // The message names the asset's file even though the JSON came from a string.
            QCOMPARE(error.userText(),
                     QString("FormatException: No ficheiro assets/pos_translations.json, \"pt\" "
                             "não é um objeto JSON."));
        }
    }
};

QTEST_GUILESS_MAIN(TestPosTranslationAssets)
#include "tst_pos_translation_assets.moc"
