#include "support/demo_profile.h"

#include "platform/memory_secure_store.h"
#include "platform/settings_preference_store.h"
#include "settings/app_config.h"
#include "settings/config_service.h"
#include "settings/credential_store.h"

#include <QFileInfo>
#include <QSettings>

#include <memory>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

QString DemoProfile::settingsFile() {
    // The organisation and the name that the application gives itself.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, u"Daduvi"_s, u"Daduvi"_s)
        .fileName();
}

QCoro::Task<> DemoProfile::write(QUrl endpoint, QString username) {
    const QString file = settingsFile();
    if (QFileInfo::exists(file)) {
        throw std::runtime_error(
            "the profile holds settings already (" + file.toStdString() +
            "): the demo writes only into a profile of its own, as scripts/run --demo makes");
    }
    auto preferences = std::make_shared<SettingsPreferenceStore>(file);

    const ApiConfiguration server(u"api_1"_s, u"Demonstração"_s,
                                  endpoint.host() + u':' + QString::number(endpoint.port()), true);
    AppConfig::Fields fields;
    fields.server = server.server();
    fields.useHttps = true;
    fields.apiConfigurations = {server};
    fields.activeApiId = server.id();
    fields.terminal = PosTerminal::restaurante;
    // No Bluetooth printer is paired on a machine that tries the demo: a print
    // says so, and the configuration is complete without one.
    fields.printerType = PrinterType::bluetooth;
    fields.bluetoothPrinterName = u"Impressora de demonstração"_s;
    fields.bluetoothPrinterMac = u"00:00:00:00:00:00"_s;
    QCoro::Task<> saving = ConfigService(preferences).save(AppConfig(fields));
    co_await saving;

    // The user name goes under the server's scope, as a sign-in remembers it;
    // the password is thrown away with the store it is written to.
    QCoro::Task<> remembering = CredentialStore(preferences, std::make_shared<MemorySecureStore>())
                                    .writeCredentials(username, QString());
    co_await remembering;
}
