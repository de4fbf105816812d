/*
 * Turns a text key into the text to show. The configured code, or else the locale, is reduced to a
 * translation code; lookup() tries the translation asset, then the built-in tables, then gives
 * back the key; placeholders are filled last, in the texts that take values. The object keeps just
 * the locale and the configured code and works the translation code out on each call, so an
 * existing object also sees an asset loaded after it was made.
 */
#include "i18n/pos_text.h"

#include "i18n/pos_locale_catalog.h"
#include "i18n/pos_locale_controller.h"
#include "i18n/pos_locale_labels.h"
#include "i18n/pos_text_tables.h"
#include "i18n/pos_translation_assets.h"

#include <algorithm>

namespace {

QString valueText(const QVariant& value) {
    if (value.isNull()) {
        return {};
    }
    return value.toString();
}

// Whether a text holds a letter written from right to left (Arabic, Hebrew).
bool holdsRightToLeft(const QString& text) {
    // One such letter anywhere is enough. Digits, punctuation and Latin letters do not count.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const QChar::Direction direction = c.direction();
        return direction == QChar::DirR || direction == QChar::DirAL;
    });
}

// Fills every "{name}" that has a value, in one pass over the text: a value that
// itself contains braces (a server's error text) is never filled in again. A
// placeholder without a value stays as written. In a text written from right to
// left each value is isolated in its own direction (a user name, a password, a
// host), so that a stop or a slash at its end stays where it was typed.
QString fillPlaceholders(const QString& text, const PosTextParams& params) {
    if (params.isEmpty()) {
        return text;
    }
    // Judged on the text before filling, not on the values: an Arabic user name in a Portuguese
    // text is not isolated.
    const bool isolate = holdsRightToLeft(text);
    QString filled;
    filled.reserve(text.size());
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype open = text.indexOf(u'{', position);
        if (open < 0) {
            break;
        }
        const qsizetype close = text.indexOf(u'}', open + 1);
        if (close < 0) {
            break;
        }
        const QStringView name = QStringView(text).sliced(open + 1, close - open - 1);
        // The name must match exactly, spaces and case included; if it is given twice, the first
        // pair wins.
        const auto param = std::find_if(params.cbegin(), params.cend(),
                                        [&](const auto& entry) { return entry.first == name; });
        if (param == params.cend()) {
            // Just the opening brace is passed over, so a real placeholder behind it is still
            // found. With user = "x", the text "{a {user}" first gives the unknown name "a {user",
            // then "user", and ends as "{a x".
            filled += QStringView(text).sliced(position, open + 1 - position);
            position = open + 1;
            continue;
        }
        filled += QStringView(text).sliced(position, open - position);
        if (isolate) {
            filled += QChar(0x2068);  // first strong isolate
            filled += valueText(param->second);
            filled += QChar(0x2069);  // pop directional isolate
        } else {
            filled += valueText(param->second);
        }
        position = close + 1;
    }
    // The rest after the last filled placeholder, or from a brace that is never closed. It is
    // empty when the text ends in a placeholder, since position then equals the size.
    filled += QStringView(text).sliced(position);
    return filled;
}

}  // namespace

PosText::PosText(PosLocaleTag locale, std::optional<QString> configuredCode)
    : m_locale(std::move(locale)), m_configuredCode(std::move(configuredCode)) {}

// A country that Qt filled in counts as written from here on: a QLocale made from "pt" arrives as
// pt with BR, so the catalogue is asked about "pt-BR".
PosText::PosText(const QLocale& locale, std::optional<QString> configuredCode)
    : PosText(PosLocaleTag::fromQLocale(locale), std::move(configuredCode)) {}

// The code of the definition found, not the code passed in, becomes the configured one.
PosText PosText::fromCode(const std::optional<QString>& code) {
    const PosLocaleDefinition& definition = PosLocaleCatalog::resolve(code);
    return PosText(definition.locale(), definition.code());
}

// The configured code is read now and kept, so a change of language needs a new object.
PosText PosText::of(const QLocale& placeLocale) {
    return PosText(placeLocale, PosLocaleController::configuredCode());
}

const QList<PosLocaleTag>& PosText::supportedLocales() {
    static const QList<PosLocaleTag> locales = PosLocaleCatalog::supportedLocales();
    return locales;
}

// The first source that is set decides alone. A script goes before a country, which is then left
// out: zh with Hant and TW asks for "zh-Hant".
QString PosText::translationCode() const {
    if (m_configuredCode && !m_configuredCode->trimmed().isEmpty()) {
        return PosLocaleCatalog::translationCode(m_configuredCode);
    }
    if (!m_locale.script.isEmpty()) {
        return PosLocaleCatalog::translationCode(m_locale.language + u'-' + m_locale.script);
    }
    if (!m_locale.country.isEmpty()) {
        return PosLocaleCatalog::translationCode(m_locale.language + u'-' + m_locale.country);
    }
    return PosLocaleCatalog::translationCode(m_locale.language);
}

QString PosText::ui(const QString& key, const PosTextParams& params) const {
    return fillPlaceholders(lookup(PosTextSection::Ui, key), params);
}

QString PosText::config(const QString& key, const PosTextParams& params) const {
    return fillPlaceholders(lookup(PosTextSection::Config, key), params);
}

QString PosText::localeLabel(const PosLocaleDefinition& definition) const {
    std::optional<QString> name =
        PosTranslationAssets::languageName(translationCode(), definition.code());
    // A blank name from the asset still counts as found: the built-in labels are not asked, and
    // the native name is used below.
    if (!name) {
        name = PosLocaleLabels::builtIn().label(m_locale.language.toLower(), definition.code());
    }
    if (name && !name->trimmed().isEmpty()) {
        return *name;
    }
    return definition.nativeName();
}

QString PosText::manualApiBody(const QString& serviceHost) const {
    return fillPlaceholders(login(QStringLiteral("manualApiBody")),
                            {{QStringLiteral("host"), serviceHost}});
}

QString PosText::manualLoginBody(const QString& demoUser, const QString& demoPassword) const {
    return fillPlaceholders(
        login(QStringLiteral("manualLoginBody")),
        {{QStringLiteral("user"), demoUser}, {QStringLiteral("password"), demoPassword}});
}

QString PosText::demoAccess(const QString& demoUser, const QString& demoPassword) const {
    return fillPlaceholders(
        login(QStringLiteral("demoAccess")),
        {{QStringLiteral("user"), demoUser}, {QStringLiteral("password"), demoPassword}});
}

// Asks the sources in the same order as lookup(); the two must be changed together, or the
// language told would not be that of the text shown.
std::optional<QString> PosText::languageOf(PosTextSection section, const QString& key) const {
    const QString code = translationCode();
    if (auto member = PosTranslationAssets::memberOf(code, section, key)) {
        return member;
    }
    if (auto table = PosTextTables::builtIn().tableOf(section, code, key)) {
        // Tables are keyed with underscores, so "pt_BR" goes out as the translation code "pt-BR".
        return table->replace(u'_', u'-');
    }
    return std::nullopt;
}

QString PosText::lookup(PosTextSection section, const QString& key) const {
    const QString code = translationCode();
    // The asset falls back to the primary subtag by itself, so for "pt-BR" an asset entry under
    // "pt" wins over the built-in pt_BR table.
    if (auto asset = PosTranslationAssets::text(code, section, key)) {
        return *asset;
    }
    if (auto builtIn = PosTextTables::builtIn().text(section, code, key)) {
        return *builtIn;
    }
    return key;
}
