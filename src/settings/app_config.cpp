/*
 * Converts the terminal's configuration between JSON and an immutable record, and works out which
 * server is in use. fromJson() settles the server list and the active entry first, then reads the
 * remaining members independently, so one bad value does not affect the others. toJson(), useApi()
 * and apiUrl() ask activeApi() for the server, which searches the normalised list, so a record
 * whose active id matches nothing still resolves to an entry. Changes leave the object alone and
 * return a new record through copyWith().
 */
#include "settings/app_config.h"

#include "i18n/pos_locale_catalog.h"
#include "settings/json_text_form.h"

#include <QJsonArray>

#include <utility>

namespace {

const QString kLegacyId = QStringLiteral("api_1");
const QString kLegacyDescription = QStringLiteral("POS");

// Nothing is converted: the text "true" or the number 1 gives the fallback, just like a missing
// member.
bool boolOr(const QJsonObject& json, QStringView key, bool fallback) {
    const QJsonValue value = json.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

// By value name: the text form must equal a name exactly, with case.
template <typename E>
E enumOr(const QJsonObject& json, QStringView key, E fallback) {
    // The fallback covers two cases: a member with no text form, and a text that names no value of
    // the enumeration.
    const auto text = jsonTextForm(json.value(key));
    return text ? enumFromName<E>(*text).value_or(fallback) : fallback;
}

std::optional<QString> textOrNone(const QJsonObject& json, QStringView key) {
    return jsonTextForm(json.value(key));
}

// Trimmed; blank is none.
std::optional<QString> trimmedTextOrNone(const QJsonObject& json, QStringView key) {
    const auto text = jsonTextForm(json.value(key));
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return text->trimmed();
}

QString normalizedLocale(const QString& code) {
    return PosLocaleCatalog::normalizeConfiguredCode(code);
}

// The stored entry list; an older record without one has a single entry from
// its top-level "server" (else "apiUrl") and "useHttps".
QList<ApiConfiguration> apiConfigurationsFromJson(const QJsonObject& json) {
    QList<ApiConfiguration> entries;
    const QJsonValue stored = json.value(u"apiConfigurations");
    if (stored.isArray()) {
        for (const QJsonValue& element : stored.toArray()) {
            // Elements that are not objects are skipped, while an empty object still counts and
            // becomes an entry made of defaults.
            if (element.isObject()) {
                entries.append(ApiConfiguration::fromJson(element.toObject()).normalized());
            }
        }
    }
    // Also reached when the array is empty or holds no object. fromJson() takes the first entry
    // without checking, so the list must leave here with at least one.
    if (entries.isEmpty()) {
        const QString server =
            jsonTextForm(json.value(u"server"))
                .value_or(jsonTextForm(json.value(u"apiUrl")).value_or(QString()));
        entries.append(ApiConfiguration::fromUrl(server, kLegacyDescription,
                                                 boolOr(json, u"useHttps", true), kLegacyId));
    }
    return entries;
}

QJsonValue optionalText(const std::optional<QString>& text) {
    // An absent text is written as an explicit null, so the member stays in the stored record
    // instead of disappearing from it.
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

}  // namespace

AppConfig::AppConfig(Fields fields) : m_fields(std::move(fields)) {}

AppConfig AppConfig::fromJson(const QJsonObject& json) {
    Fields fields;
    fields.apiConfigurations = apiConfigurationsFromJson(json);
    // The stored id must match exactly; anything else makes the first entry active.
    const auto storedActiveId = jsonTextForm(json.value(u"activeApiId"));
    ApiConfiguration active = fields.apiConfigurations.constFirst();
    for (const ApiConfiguration& entry : std::as_const(fields.apiConfigurations)) {
        // The search stops at the first match, so among entries with the same id the earlier one
        // becomes active.
        if (storedActiveId && entry.id() == *storedActiveId) {
            active = entry;
            break;
        }
    }
    // These three are copied from the chosen entry so that they agree with it. A top-level
    // "server" or "useHttps" in the JSON therefore counts only when the list had no entry and one
    // was built from them.
    fields.activeApiId = active.id();
    fields.server = active.server();
    fields.useHttps = active.useHttps();

    // A default-built Fields supplies the fallbacks below, so changing an initial value in the
    // header also changes what an incomplete stored record reads as.
    const Fields defaults;
    fields.showUpdates = boolOr(json, u"showUpdates", defaults.showUpdates);
    fields.allowBiometricLogin = boolOr(json, u"allowBiometricLogin", defaults.allowBiometricLogin);
    fields.biometricLoginMode = enumOr(json, u"biometricLoginMode", defaults.biometricLoginMode);
    fields.testCountry = enumOr(json, u"testCountry", defaults.testCountry);
    fields.printerType = enumOr(json, u"printerType", defaults.printerType);
    fields.printerPaperSize = enumOr(json, u"printerPaperSize", defaults.printerPaperSize);
    fields.bluetoothPrinterName = textOrNone(json, u"bluetoothPrinterName");
    fields.bluetoothPrinterMac = textOrNone(json, u"bluetoothPrinterMac");
    fields.printerIp = textOrNone(json, u"printerIp");
    fields.terminal = enumOr(json, u"terminal", defaults.terminal);
    fields.aiMode = enumOr(json, u"aiMode", defaults.aiMode);
    fields.aiModelProfile = enumOr(json, u"aiModelProfile", defaults.aiModelProfile);
    // A missing language goes to the catalogue as empty text, so the catalogue decides the result
    // and the initial value in Fields plays no part.
    fields.speechLocale =
        normalizedLocale(jsonTextForm(json.value(u"speechLocale")).value_or(QString()));
    // The one enumeration read leniently: older versions wrote it in other cases.
    const auto resource = jsonTextForm(json.value(u"aiResource"));
    // Trimmed as well as matched without case, so " OpenAI " reads as openai.
    fields.aiResource = resource
                            ? enumFromName<AiResource>(resource->trimmed(), Qt::CaseInsensitive)
                                  .value_or(defaults.aiResource)
                            : defaults.aiResource;
    fields.inputMode = enumOr(json, u"inputMode", defaults.inputMode);
    fields.responseMode = enumOr(json, u"responseMode", defaults.responseMode);
    fields.ttsVoiceName = trimmedTextOrNone(json, u"ttsVoiceName");
    fields.ttsVoiceLocale = trimmedTextOrNone(json, u"ttsVoiceLocale");
    return AppConfig(std::move(fields));
}

OrderedJsonObject AppConfig::toJson() const {
    // The top-level server members and "activeApiId" come from this resolved entry, not from the
    // raw fields. If the stored id matches nothing, the id of the first entry with a server is
    // written in its place.
    const ApiConfiguration active = activeApi();
    QList<OrderedJsonObject> entries;
    for (const ApiConfiguration& entry : m_fields.apiConfigurations) {
        entries.append(entry.toJson());
    }
    OrderedJsonObject json;
    // The order of these calls is the order of the members in the stored record, so moving a line
    // changes the stored form.
    json.insert(QStringLiteral("apiUrl"), active.apiUrl())
        .insert(QStringLiteral("server"), active.server())
        .insert(QStringLiteral("useHttps"), active.useHttps())
        .insert(QStringLiteral("showUpdates"), m_fields.showUpdates)
        .insert(QStringLiteral("allowBiometricLogin"), m_fields.allowBiometricLogin)
        .insert(QStringLiteral("biometricLoginMode"), valueName(m_fields.biometricLoginMode))
        .insert(QStringLiteral("testCountry"), valueName(m_fields.testCountry))
        .insert(QStringLiteral("apiConfigurations"), entries)
        .insert(QStringLiteral("activeApiId"), active.id())
        .insert(QStringLiteral("printerType"), valueName(m_fields.printerType))
        .insert(QStringLiteral("printerPaperSize"), valueName(m_fields.printerPaperSize))
        .insert(QStringLiteral("bluetoothPrinterName"), optionalText(m_fields.bluetoothPrinterName))
        .insert(QStringLiteral("bluetoothPrinterMac"), optionalText(m_fields.bluetoothPrinterMac))
        .insert(QStringLiteral("printerIp"), optionalText(m_fields.printerIp))
        .insert(QStringLiteral("terminal"), valueName(m_fields.terminal))
        .insert(QStringLiteral("aiMode"), valueName(m_fields.aiMode))
        .insert(QStringLiteral("aiModelProfile"), valueName(m_fields.aiModelProfile))
        .insert(QStringLiteral("speechLocale"), normalizedConfiguredLocale())
        .insert(QStringLiteral("aiResource"), valueName(m_fields.aiResource))
        .insert(QStringLiteral("inputMode"), valueName(m_fields.inputMode))
        .insert(QStringLiteral("responseMode"), valueName(m_fields.responseMode))
        .insert(QStringLiteral("ttsVoiceName"), optionalText(m_fields.ttsVoiceName))
        .insert(QStringLiteral("ttsVoiceLocale"), optionalText(m_fields.ttsVoiceLocale));
    return json;
}

AppConfig AppConfig::copyWith(const ServerChange& change) const {
    Fields fields = m_fields;
    // Each test asks whether a value was given, not what it holds, so an empty text or a false
    // replaces the old value too.
    if (change.activeApiId) {
        fields.activeApiId = *change.activeApiId;
    }
    if (change.apiConfigurations) {
        fields.apiConfigurations = *change.apiConfigurations;
    }
    if (change.server) {
        fields.server = *change.server;
    }
    if (change.useHttps) {
        fields.useHttps = *change.useHttps;
    }
    // Runs even when the change sets nothing, so copyWith({}) can differ from the record it came
    // from.
    fields.speechLocale = normalizedLocale(fields.speechLocale);
    return AppConfig(std::move(fields));
}

AppConfig AppConfig::useApi(const QString& id) const {
    const QList<ApiConfiguration> entries = normalizedApiConfigurations();
    // An unknown id leaves the active entry chosen. The result then keeps its server but still
    // carries the normalised list.
    ApiConfiguration chosen = activeApi();
    for (const ApiConfiguration& entry : entries) {
        if (entry.id() == id) {
            chosen = entry;
            break;
        }
    }
    // All four are set together because copyWith() does not check them against each other; passing
    // only the id would leave server and useHttps describing the previous entry.
    return copyWith({.activeApiId = chosen.id(),
                     .apiConfigurations = entries,
                     .server = chosen.server(),
                     .useHttps = chosen.useHttps()});
}

QList<ApiConfiguration> AppConfig::normalizedApiConfigurations() const {
    QList<ApiConfiguration> entries;
    for (const ApiConfiguration& entry : m_fields.apiConfigurations) {
        if (!ApiConfiguration::normalizeServer(entry.server()).isEmpty()) {
            entries.append(entry.normalized());
        }
    }
    // Keeps the list from being empty, which activeApi() relies on. The record's own server is not
    // tested, so this entry may have an empty one, and isComplete() then answers false.
    if (entries.isEmpty()) {
        entries.append(
            ApiConfiguration(kLegacyId, kLegacyDescription, m_fields.server, m_fields.useHttps)
                .normalized());
    }
    return entries;
}

ApiConfiguration AppConfig::activeApi() const {
    const QList<ApiConfiguration> entries = normalizedApiConfigurations();
    // normalized() has trimmed the ids in the list, so this one must be trimmed too: " api_2 "
    // finds "api_2". Case still has to match.
    const QString id = m_fields.activeApiId.trimmed();
    if (!id.isEmpty()) {
        for (const ApiConfiguration& entry : entries) {
            if (entry.id() == id) {
                return entry;
            }
        }
    }
    // Reached for a blank id, an unknown one, or one whose entry was dropped for having no server.
    return entries.first();
}

QString AppConfig::apiUrl() const {
    return activeApi().apiUrl();
}

bool AppConfig::isComplete() const {
    if (ApiConfiguration::normalizeServer(activeApi().server()).trimmed().isEmpty()) {
        return false;
    }
    // Only the address of the selected link counts: with a bluetooth printer chosen, a filled-in
    // printer IP does not make the record complete.
    const std::optional<QString>& address = m_fields.printerType == PrinterType::bluetooth
                                                ? m_fields.bluetoothPrinterMac
                                                : m_fields.printerIp;
    return address && !address->trimmed().isEmpty();
}

QString AppConfig::normalizedConfiguredLocale() const {
    // The field may hold any text, since the constructor stores it unchanged, so it is normalised
    // at each call.
    return normalizedLocale(m_fields.speechLocale);
}
