/*
 * Turns the configured language code or, without one, the device's locales into the frame's
 * toolkit locale and text direction. The resolved locale starts as Portuguese of Portugal and
 * gives way to the first preferred locale that the catalogue knows. The direction comes from
 * separate catalogue lookups, not from that result.
 */
#include "app/frame_locale_resolver.h"

#include "i18n/pos_locale_catalog.h"

#include <QLocale>

FrameLocaleSettings FrameLocaleResolver::resolve(const std::optional<QString>& configuredCode,
                                                 const QList<PosLocaleTag>& deviceLocales) {
    FrameLocaleSettings settings;
    if (configuredCode) {
        settings.locale = PosLocaleCatalog::materialLocale(*configuredCode);
    }
    const QList<PosLocaleTag> preferred =
        settings.locale ? QList<PosLocaleTag>{*settings.locale} : deviceLocales;
    settings.resolved = PosLocaleCatalog::materialLocale(PosLocaleCatalog::ptPt().code());
    // For device locales A, B and C of which the catalogue knows B and C, B is taken; when it
    // knows none, the value set above stays.
    for (const PosLocaleTag& candidate : preferred) {
        if (const PosLocaleDefinition* entry = PosLocaleCatalog::tryResolveLocale(candidate)) {
            // A language the toolkit has no texts for falls back as a configured one does.
            settings.resolved = PosLocaleCatalog::materialLocale(entry->code());
            break;
        }
    }
    if (configuredCode) {
        settings.rightToLeft = PosLocaleCatalog::resolve(configuredCode).rtl();
    } else {
        // first() needs a non-empty list, so a default tag stands in when the device names no
        // locale.
        const PosLocaleTag primary =
            deviceLocales.isEmpty() ? PosLocaleTag{} : deviceLocales.first();
        settings.rightToLeft = PosLocaleCatalog::resolveLocale(primary).rtl();
    }
    return settings;
}

QList<PosLocaleTag> FrameLocaleResolver::deviceLocales() {
    QList<PosLocaleTag> result;
    for (const QString& name : QLocale::system().uiLanguages()) {
        result.append(PosLocaleTag::fromQLocale(QLocale(name)));
    }
    return result;
}
