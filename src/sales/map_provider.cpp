/*
 * Reduces a configured address to a host and port, then builds from them the https addresses of
 * the embed and search pages. The query is form-encoded into an address first; for the framed
 * document that whole address is then HTML-escaped into the src attribute, and the order matters
 * because each step guards a different syntax. The web view's rules take the same host and port as
 * the addresses.
 */
#include "sales/map_provider.h"

#include "settings/build_settings.h"

#include <QUrl>

#include <utility>

using namespace Qt::StringLiterals;

MapProvider::MapProvider(QString host, int port) : m_host(std::move(host)), m_port(port) {}

std::optional<MapProvider> MapProvider::fromSetting(const QString& address) {
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    // port() is -1 when the address names none; setPort(-1) in origin() then leaves the port out.
    return MapProvider(url.host(), url.port());
}

std::optional<MapProvider> MapProvider::configured() {
    return fromSetting(BuildSettings::instance().mapProviderAddress);
}

QString MapProvider::origin() const {
    QUrl url;
    url.setScheme(u"https"_s);
    url.setHost(m_host);
    url.setPort(m_port);
    return url.toString(QUrl::FullyEncoded);
}

QString MapProvider::embedAddress(const QString& query) const {
    return origin() + u"/maps?q="_s + formEncode(query) + u"&output=embed"_s;
}

QString MapProvider::searchAddress(const QString& query) const {
    return origin() + u"/maps/search/?api=1&query="_s + formEncode(query);
}

QString MapProvider::embedDocument(const QString& query) const {
    // Escaping turns the "&" between parameters into "&amp;"; the HTML parser undoes this when it
    // reads the attribute, so the frame loads the plain address.
    return uR"(<!DOCTYPE html><html><head><meta name="viewport" content="width=device-width,initial-scale=1"></head><body style="margin:0"><iframe title="Morada de entrega" src=")"_s +
           htmlEscape(embedAddress(query)) +
           uR"(" style="border:0;width:100%;height:100vh"></iframe></body></html>)"_s;
}

WebViewRules MapProvider::frameRules(std::shared_ptr<UrlLauncher> launcher) const {
    return WebViewRules{m_host, m_port, std::move(launcher)};
}

QString MapProvider::formEncode(const QString& text) {
    // Blanks are left out of the percent-encoding and replaced afterwards. A typed "+" is "%2B" by
    // then, so "a b+c" becomes "a+b%2Bc" and the two stay distinct.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(" ")).replace(u' ', u'+');
}

QString MapProvider::htmlEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '&':
                out += u"&amp;"_s;
                break;
            case '<':
                out += u"&lt;"_s;
                break;
            case '>':
                out += u"&gt;"_s;
                break;
            case '"':
                out += u"&quot;"_s;
                break;
            case '\'':
                out += u"&#39;"_s;
                break;
            case '/':
                out += u"&#47;"_s;
                break;
            default:
                out += c;
        }
    }
    return out;
}
