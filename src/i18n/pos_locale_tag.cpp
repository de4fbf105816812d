/*
 * Converts between a QLocale and separate subtags, dropping a script that Qt would work out from
 * the language and country, and leaving unset parts to Qt on the way back.
 */
#include "i18n/pos_locale_tag.h"

PosLocaleTag PosLocaleTag::fromQLocale(const QLocale& locale) {
    PosLocaleTag tag;
    tag.language = QLocale::languageToCode(locale.language());
    if (locale.territory() != QLocale::AnyTerritory) {
        tag.country = QLocale::territoryToCode(locale.territory());
    }
    // Built without a script, so Qt picks the likely one to compare with: for sr_RS that is
    // Cyrillic, which differs from Latn.
    const QLocale usual(locale.language(), locale.territory());
    if (locale.script() != QLocale::AnyScript && locale.script() != usual.script()) {
        tag.script = QLocale::scriptToCode(locale.script());
    }
    return tag;
}

QLocale PosLocaleTag::toQLocale() const {
    const QLocale::Script scriptValue =
        script.isEmpty() ? QLocale::AnyScript : QLocale::codeToScript(script);
    const QLocale::Territory territoryValue =
        country.isEmpty() ? QLocale::AnyTerritory : QLocale::codeToTerritory(country);
    return QLocale(QLocale::codeToLanguage(language), scriptValue, territoryValue);
}
