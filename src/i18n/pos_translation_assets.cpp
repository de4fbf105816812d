/*
 * Holds two process-wide hashes, one of translations by code, section and key, one of language
 * names by display code and code, and answers lookups from them. Both ways of loading decode the
 * two JSON documents completely before use() replaces the hashes, so a decoding error throws while
 * the earlier contents are still in place. Before the first load a lookup finds nothing and the
 * caller moves on to its next source. Lookups take no lock, so use() must not run while another
 * thread is reading.
 */
#include "i18n/pos_translation_assets.h"

#include "foundation/pos_exception.h"
#include "i18n/pos_locale_catalog.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace {

using Texts = QHash<QString, QString>;
using Translations = decltype(PosTranslationAssets::Decoded::translations);
using LanguageNames = decltype(PosTranslationAssets::Decoded::languageNames);

// Made at the first call, so it exists even for a caller that runs during static initialisation.
Translations& loadedTranslations() {
    static Translations translations;
    return translations;
}

LanguageNames& loadedLanguageNames() {
    static LanguageNames names;
    return names;
}

// Throws when the file cannot be opened, so a load stops there instead of going on with empty
// data.
QByteArray readAsset(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw PlainException(
            QStringLiteral("Não foi possível ler o ficheiro de traduções %1.").arg(path));
    }
    return file.readAll();
}

// The text form of a leaf: null gives the empty text, a number its shortest
// decimal form, a list or object its compact JSON.
QString leafText(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Double: {
            const double number = value.toDouble();
            // Whole numbers are written without a point or exponent: 5.0 gives "5", and minus zero
            // gives "0". The bound keeps the cast within qint64 and below the size where a double
            // stops holding each whole number exactly. Others, such as 2.5, take the form below.
            if (std::trunc(number) == number && std::abs(number) < 1e15) {
                return QString::number(static_cast<qint64>(number));
            }
            return QString::number(number, 'g', QLocale::FloatingPointShortest);
        }
        case QJsonValue::Array:
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        case QJsonValue::Object:
            return QString::fromUtf8(
                QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            return {};
    }
    return {};
}

// QJsonValue::toObject() would turn a wrong type into an empty object without a word; this throws
// and names the place, such as "pt" / "ui".
QJsonObject objectOf(const QJsonValue& value, const QString& asset, const QString& where) {
    if (!value.isObject()) {
        throw FormatException(
            QStringLiteral("No ficheiro %1, %2 não é um objeto JSON.").arg(asset, where));
    }
    return value.toObject();
}

QJsonObject rootOf(const QByteArray& json, const QString& asset) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Checked before the type, so that broken JSON is reported with its position. A valid document
    // that holds a list passes here and fails the next check.
    if (error.error != QJsonParseError::NoError) {
        throw FormatException(QStringLiteral("O ficheiro %1 não é JSON válido (%2, posição %3).")
                                  .arg(asset, error.errorString())
                                  .arg(error.offset));
    }
    if (!document.isObject()) {
        throw FormatException(
            QStringLiteral("O ficheiro %1 não contém um objeto JSON.").arg(asset));
    }
    return document.object();
}

Texts textsOf(const QJsonObject& object) {
    Texts texts;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A leaf of any type is turned into text, so unlike a misplaced section it is not an
        // error.
        texts.insert(it.key(), leafText(it.value()));
    }
    return texts;
}

Translations decodeTranslations(const QByteArray& json) {
    const QString asset = QStringLiteral("assets/pos_translations.json");
    const QJsonObject root = rootOf(json, asset);
    Translations translations;
    for (auto code = root.begin(); code != root.end(); ++code) {
        const QJsonObject sections =
            objectOf(code.value(), asset, QStringLiteral("\"%1\"").arg(code.key()));
        // Adds the code even if it has no sections. The reference holds for this round because
        // nothing else is added to the outer hash until the next one.
        QHash<QString, Texts>& decoded = translations[code.key()];
        for (auto section = sections.begin(); section != sections.end(); ++section) {
            const QJsonObject texts =
                objectOf(section.value(), asset,
                         QStringLiteral("\"%1\" / \"%2\"").arg(code.key(), section.key()));
            decoded.insert(section.key(), textsOf(texts));
        }
    }
    return translations;
}

LanguageNames decodeLanguageNames(const QByteArray& json) {
    const QString asset = QStringLiteral("assets/pos_language_names.json");
    const QJsonObject root = rootOf(json, asset);
    LanguageNames names;
    for (auto display = root.begin(); display != root.end(); ++display) {
        const QJsonObject entries =
            objectOf(display.value(), asset, QStringLiteral("\"%1\"").arg(display.key()));
        names.insert(display.key(), textsOf(entries));
    }
    return names;
}

// Searches one exact code, without a fallback. A miss at any of the three levels gives none, which
// callers tell apart from an entry whose text is empty.
std::optional<QString> translationUnder(const QString& code, const QString& section,
                                        const QString& key) {
    const Translations& translations = loadedTranslations();
    const auto sections = translations.constFind(code);
    if (sections == translations.cend()) {
        return std::nullopt;
    }
    const auto texts = sections->constFind(section);
    if (texts == sections->cend()) {
        return std::nullopt;
    }
    const auto text = texts->constFind(key);
    if (text == texts->cend()) {
        return std::nullopt;
    }
    return text.value();
}

std::optional<QString> nameUnder(const QString& displayCode, const QString& code) {
    const LanguageNames& names = loadedLanguageNames();
    const auto entries = names.constFind(displayCode);
    if (entries == names.cend()) {
        return std::nullopt;
    }
    const auto name = entries->constFind(code);
    if (name == entries->cend()) {
        return std::nullopt;
    }
    return name.value();
}

// "zh-Hant" gives "zh"; a code without a hyphen comes back unchanged, which is how callers see
// that there is nothing further to try.
QString primarySubtag(const QString& code) {
    return code.section(u'-', 0, 0);
}

}  // namespace

// Nothing is awaited inside, so the load runs through in one go on the calling thread. An
// exception is kept in the task and comes out when the task is awaited.
QCoro::Task<> PosTranslationAssets::load(QString translationsPath, QString languageNamesPath) {
    use(decode(std::move(translationsPath), std::move(languageNamesPath)));
    co_return;
}

// Works on its own data and leaves the shared hashes alone, so its result takes effect when it is
// passed to use().
PosTranslationAssets::Decoded PosTranslationAssets::decode(QString translationsPath,
                                                           QString languageNamesPath) {
    // Both files are compiled-in resources: reading them is a copy from memory.
    const QByteArray translations = readAsset(translationsPath);
    const QByteArray languageNames = readAsset(languageNamesPath);
    return {decodeTranslations(translations), decodeLanguageNames(languageNames)};
}

// Replaces and does not merge: a code or name absent from the new data is gone afterwards.
void PosTranslationAssets::use(Decoded decoded) {
    loadedTranslations() = std::move(decoded.translations);
    loadedLanguageNames() = std::move(decoded.languageNames);
}

void PosTranslationAssets::loadFromJson(const QByteArray& translations,
                                        const QByteArray& languageNames) {
    // Both arguments are decoded before use() is entered, so an error in the second document also
    // leaves the first one unused.
    use({decodeTranslations(translations), decodeLanguageNames(languageNames)});
}

std::optional<QString> PosTranslationAssets::text(const QString& translationCode,
                                                  PosTextSection section, const QString& key) {
    const QString sectionName = posTextSectionName(section);
    // The fallback is made per key, so a regional entry need hold just the texts that differ: a
    // key missing under "pt-BR" is taken from "pt". An empty text is a hit and stops the search.
    if (auto found = translationUnder(translationCode, sectionName, key)) {
        return found;
    }
    const QString primary = primarySubtag(translationCode);
    // Without this the same code would be searched a second time.
    if (primary == translationCode) {
        return std::nullopt;
    }
    return translationUnder(primary, sectionName, key);
}

// Must keep the search order of text(), since it tells which code that text came from.
std::optional<QString> PosTranslationAssets::memberOf(const QString& translationCode,
                                                      PosTextSection section, const QString& key) {
    const QString sectionName = posTextSectionName(section);
    // Tests whether an entry was found, not whether it has content, so an empty text counts here
    // as it does in text().
    if (translationUnder(translationCode, sectionName, key)) {
        return translationCode;
    }
    const QString primary = primarySubtag(translationCode);
    if (primary != translationCode && translationUnder(primary, sectionName, key)) {
        return primary;
    }
    return std::nullopt;
}

std::optional<QString> PosTranslationAssets::languageName(const QString& displayCode,
                                                          const QString& catalogueCode) {
    // Both codes go through the catalogue first, so the names are searched under its spelling and
    // not the caller's.
    const QString display = PosLocaleCatalog::translationCode(displayCode);
    const QString code = PosLocaleCatalog::normalizeConfiguredCode(catalogueCode);
    if (auto name = nameUnder(display, code)) {
        return name;
    }
    const QString primary = primarySubtag(display);
    // A display code that is already primary skips this step and goes straight on to English.
    if (primary != display) {
        if (auto name = nameUnder(primary, code)) {
            return name;
        }
    }
    // English names come last and may be missing too, which gives none. Since they are tried here,
    // they win over any names a caller would turn to after this method.
    return nameUnder(QStringLiteral("en"), code);
}
