/*
 * Builds a catalogue entry together with the normalised codes that PosLocaleCatalog::tryResolve
 * compares when a code is no entry's own.
 */
#include "i18n/pos_locale_definition.h"

#include "i18n/pos_locale_catalog.h"

#include <utility>

namespace {

QString localeKeyOf(const PosLocaleTag& locale) {
    if (!locale.script.isEmpty()) {
        return locale.language + u'_' + locale.script;
    }
    if (!locale.country.isEmpty()) {
        return locale.language + u'_' + locale.country.toUpper();
    }
    return locale.language;
}

}  // namespace

// localeKey_ is computed from the member locale_, since the parameter has been moved from by then;
// locale_ must stay declared before it.
PosLocaleDefinition::PosLocaleDefinition(QString code, QString speechCode, QString privacyCode,
                                         QString nativeName, PosLocaleTag locale, bool rtl,
                                         QStringList aliases)
    : code_(std::move(code)),
      speechCode_(std::move(speechCode)),
      privacyCode_(std::move(privacyCode)),
      nativeName_(std::move(nativeName)),
      locale_(std::move(locale)),
      rtl_(rtl),
      aliases_(std::move(aliases)),
      localeKey_(localeKeyOf(locale_)) {
    // Normalised once here: every unplaced code is matched against all 72 entries.
    acceptedCodes_ << PosLocaleCatalog::normalizeLocaleCode(speechCode_)
                   << PosLocaleCatalog::normalizeLocaleCode(localeKey_);
    for (const QString& alias : std::as_const(aliases_)) {
        acceptedCodes_ << PosLocaleCatalog::normalizeLocaleCode(alias);
    }
}

// The entry's own code is not tested as such: es-419 accepts "es-mx", "es-la" and "es-latam" but
// not "es-419", which tryResolve finds in its index first.
bool PosLocaleDefinition::accepts(const QString& normalizedCode) const {
    return acceptedCodes_.contains(normalizedCode);
}
