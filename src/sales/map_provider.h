#pragma once

#include "platform/url_launcher.h"
#include "platform/web_view_rules.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// The web map provider of the delivery view: its embed page, shown in a frame
// of a one-page document, and its search page, opened in the browser. Always
// https, on the host (and port) of the build setting and nothing else of it.
class MapProvider {
  public:
    // Nothing when the setting names no host.
    static std::optional<MapProvider> fromSetting(const QString& address);
    // The provider of BuildSettings::mapProviderAddress.
    static std::optional<MapProvider> configured();

    // https://host/maps?q=<query>&output=embed
    QString embedAddress(const QString& query) const;
    // https://host/maps/search/?api=1&query=<query>
    QString searchAddress(const QString& query) const;
    // The document whose only content is a frame of the embed page.
    QString embedDocument(const QString& query) const;
    // What a web view of the embed document may reach.
    WebViewRules frameRules(std::shared_ptr<UrlLauncher> launcher) const;

    // As an HTML form encodes a value: UTF-8; letters, digits and "-._~"
    // kept, a blank as "+", every other byte percent-escaped.
    static QString formEncode(const QString& text);
    // &, <, >, both quotes and "/" as character references.
    static QString htmlEscape(const QString& text);

  private:
    MapProvider(QString host, int port);

    QString origin() const;

    QString m_host;
    int m_port;
};
