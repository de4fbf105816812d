#pragma once

#include "settings/app_config.h"
#include "settings/test_country.h"

#include <QString>
#include <QUrl>

#include <optional>

// The rules of the sign-in that need no screen: the demo access, which demo
// service it reaches, and what follows a successful sign-in.

// The build's demo user (trimmed, in any case) with the build's demo password, exactly.
bool isDemoLogin(const QString& username, const QString& password);

// automatic follows the device: "BR" (trimmed, any case) gives brazil, anything else portugal.
TestCountry resolveTestCountry(TestCountry country, const std::optional<QString>& deviceCountry);

// The demo service for a demo sign-in, nothing for any other user (the configured server).
std::optional<QUrl> demoApiOverrideUri(const QString& username, const QString& password,
                                       const std::optional<QString>& deviceCountry,
                                       TestCountry country);

// Without a complete configuration the settings come before any work.
bool shouldOpenConfigurationAfterLogin(const std::optional<AppConfig>& config);

// The demo access is never remembered.
bool shouldPersistLoginCredentials(const QString& username, const QString& password);
