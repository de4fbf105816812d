#include "settings/api_uri.h"

namespace {

const QString kServicePath = QStringLiteral("/service.asmx");

}  // namespace

QUrl withoutDefaultPort(QUrl url) {
    const QString scheme = url.scheme().toLower();
    const int port = url.port();
    if ((scheme == u"http" && port == 80) || (scheme == u"https" && port == 443)) {
        url.setPort(-1);
    }
    return url;
}

std::optional<QUrl> normalizeApiUri(const QString& text) {
    QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    // "@" in the authority means user information, even an empty one ("http://@host").
    if (url.authority(QUrl::FullyEncoded).contains(u'@')) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") {
        return std::nullopt;
    }
    // The default port of the scheme as written goes with it: "http://h:80" is "https://h".
    url = withoutDefaultPort(url);
    url.setScheme(QStringLiteral("https"));

    const QString path = url.path(QUrl::FullyEncoded).trimmed();
    if (path.toLower().endsWith(kServicePath)) {
        return url;
    }
    QString servicePath = path;
    if (servicePath.endsWith(u'/')) {
        servicePath.chop(1);
    }
    url.setPath(servicePath + kServicePath, QUrl::TolerantMode);
    return url;
}
