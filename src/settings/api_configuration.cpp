/*
 * Turns a typed or stored address into a server entry, and an entry back into a callable address
 * or JSON. fromJson() only picks out the members and hands them to fromUrl(), which splits a full
 * URL, fills blanks with defaults and finishes through normalized(). The constructor stores its
 * arguments as given, so apiUrl() and toJson() normalise for themselves instead of relying on how
 * the entry was built.
 */
#include "settings/api_configuration.h"

#include "settings/api_uri.h"
#include "settings/build_settings.h"
#include "settings/json_text_form.h"

#include <QUrl>

namespace {

const QString kDefaultId = QStringLiteral("api_1");
const QString kDefaultDescription = QStringLiteral("POS");
const QString kServicePath = QStringLiteral("/service.asmx");

// The first `count` characters; a character outside the BMP counts once and is
// never split, so the cut never leaves half a surrogate pair behind.
QString leadingCharacters(const QString& text, qsizetype count) {
    // Counts UTF-16 units while taken counts characters: for an emoji followed by "ab" and a count
    // of 2, the cut is 3 units long.
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count && end < text.size(); ++taken) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() &&
                          text.at(end + 1).isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

QString trimmedOrEmpty(const std::optional<QString>& text) {
    return text ? text->trimmed() : QString();
}

}  // namespace

ApiConfiguration::ApiConfiguration(QString id, QString description, QString server, bool useHttps)
    : m_id(std::move(id)),
      m_description(std::move(description)),
      m_server(std::move(server)),
      m_useHttps(useHttps) {}

ApiConfiguration ApiConfiguration::fromUrl(const QString& url,
                                           const std::optional<QString>& description, bool useHttps,
                                           const std::optional<QString>& id) {
    QString address = url.trimmed();
    bool https = useHttps;
    const QUrl parsed(address, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    // "shop:8080/pos" parses with "shop" as its scheme, so having a scheme is not enough to make a
    // full URL. Such an address stays as typed and keeps the useHttps passed in.
    if (parsed.isValid() && (scheme == u"http" || scheme == u"https")) {
        // A full URL decides the scheme; the entry keeps host, port and path only.
        https = scheme == u"https";
        const QUrl bare = withoutDefaultPort(parsed).adjusted(QUrl::RemoveUserInfo);
        address = bare.authority(QUrl::FullyEncoded) + bare.path(QUrl::FullyEncoded);
    }
    const QString givenId = trimmedOrEmpty(id);
    const QString givenDescription = trimmedOrEmpty(description);
    const QString server = normalizeServer(address);
    const ApiConfiguration entry(
        givenId.isEmpty() ? kDefaultId : givenId,
        givenDescription.isEmpty() ? kDefaultDescription : givenDescription,
        server.isEmpty() ? BuildSettings::instance().defaultServiceHost : server, https);
    return entry.normalized(id);
}

ApiConfiguration ApiConfiguration::fromJson(const QJsonObject& json) {
    // "apiUrl" is read only when "server" has no text form. With neither, the empty text makes
    // fromUrl() take the default service host.
    const QString server = jsonTextForm(json.value(u"server"))
                               .value_or(jsonTextForm(json.value(u"apiUrl")).value_or(QString()));
    const QJsonValue useHttps = json.value(u"useHttps");
    return fromUrl(server, jsonTextForm(json.value(u"description")),
                   useHttps.isBool() ? useHttps.toBool() : true, jsonTextForm(json.value(u"id")));
}

QString ApiConfiguration::normalizeServer(const QString& server) {
    QString text = server.trimmed();
    for (const QStringView prefix : {u"http://", u"https://"}) {
        if (text.startsWith(prefix, Qt::CaseInsensitive)) {
            text.remove(0, prefix.size());
            break;
        }
    }
    // The service path goes before the slashes, since removing it can expose one:
    // "shop//service.asmx" becomes "shop/" and then "shop".
    if (text.endsWith(kServicePath, Qt::CaseInsensitive)) {
        text.chop(kServicePath.size());
    }
    while (text.endsWith(u'/')) {
        text.chop(1);
    }
    return text.trimmed();
}

ApiConfiguration ApiConfiguration::normalized(const std::optional<QString>& fallbackId) const {
    const QString id = m_id.trimmed();
    // The fallback id is used as given, without trimming.
    return ApiConfiguration(id.isEmpty() ? fallbackId.value_or(kDefaultId) : id,
                            leadingCharacters(m_description.trimmed(), kMaxDescriptionLength),
                            normalizeServer(m_server), m_useHttps);
}

QString ApiConfiguration::apiUrl() const {
    // Normalising first removes a service path already in the server, so "shop/service.asmx" does
    // not end up with it twice.
    return (m_useHttps ? QStringLiteral("https") : QStringLiteral("http")) + QStringLiteral("://") +
           normalizeServer(m_server) + kServicePath;
}

OrderedJsonObject ApiConfiguration::toJson() const {
    const ApiConfiguration entry = normalized();
    OrderedJsonObject json;
    json.insert(QStringLiteral("id"), entry.id())
        .insert(QStringLiteral("description"), entry.description())
        .insert(QStringLiteral("server"), entry.server())
        .insert(QStringLiteral("useHttps"), entry.useHttps());
    return json;
}
