/*
 * Answers the sign-in's questions from the arguments and the build's settings, keeping no state of
 * its own. isDemoLogin is the base of two others: a demo pair gets a demo address and is not
 * stored, while another pair gets no address and may be stored.
 */
#include "shell/login_rules.h"

#include "settings/api_uri.h"
#include "settings/build_settings.h"

bool isDemoLogin(const QString& username, const QString& password) {
    const BuildSettings& build = BuildSettings::instance();
    return username.trimmed().compare(build.demoUser, Qt::CaseInsensitive) == 0 &&
           password == build.demoPassword;
}

TestCountry resolveTestCountry(TestCountry country, const std::optional<QString>& deviceCountry) {
    if (country != TestCountry::automatic) {
        return country;
    }
    // A device that reports no country counts as an empty text and so gives portugal.
    return deviceCountry.value_or(QString()).trimmed().toUpper() == QLatin1StringView("BR")
               ? TestCountry::brazil
               : TestCountry::portugal;
}

std::optional<QUrl> demoApiOverrideUri(const QString& username, const QString& password,
                                       const std::optional<QString>& deviceCountry,
                                       TestCountry country) {
    if (!isDemoLogin(username, password)) {
        return std::nullopt;
    }
    const BuildSettings& build = BuildSettings::instance();
    // A country chosen by hand outweighs the device: portugal on a "BR" device still takes
    // demoEndpoint.
    return normalizeApiUri(resolveTestCountry(country, deviceCountry) == TestCountry::brazil
                               ? build.siblingDemoEndpoint
                               : build.demoEndpoint);
}

bool shouldOpenConfigurationAfterLogin(const std::optional<AppConfig>& config) {
    // The first test also keeps isComplete from being asked of an absent configuration.
    return !config || !config->isComplete();
}

bool shouldPersistLoginCredentials(const QString& username, const QString& password) {
    return !isDemoLogin(username, password);
}
