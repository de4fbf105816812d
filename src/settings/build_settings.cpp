/*
 * Forms the default service address from the built-in host and holds the single shared settings
 * object.
 */
#include "settings/build_settings.h"

QString BuildSettings::defaultServiceEndpoint() const {
    return QStringLiteral("https://") + defaultServiceHost + QStringLiteral("/service.asmx");
}

BuildSettings& BuildSettings::instance() {
    static BuildSettings settings;
    return settings;
}
