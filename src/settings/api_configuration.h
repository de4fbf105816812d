#pragma once

#include "foundation/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One saved server entry: an identifier ("api_" and a number), the name shown
// for it, the server (host, optionally with a path and port, no scheme) and the
// scheme of its address.
class ApiConfiguration {
  public:
    ApiConfiguration(QString id, QString description, QString server, bool useHttps);

    // An entry for an address as typed or stored: an http or https URL gives its
    // host, port and path and decides the scheme; a blank id becomes "api_1", a
    // blank description "POS" and a blank server the default service host.
    static ApiConfiguration fromUrl(const QString& url, const std::optional<QString>& description,
                                    bool useHttps, const std::optional<QString>& id);
    // A stored entry object; never fails.
    static ApiConfiguration fromJson(const QJsonObject& json);

    // Trims, drops a leading http:// or https://, one trailing /service.asmx and
    // every trailing "/". May give an empty text.
    static QString normalizeServer(const QString& server);

    // Trimmed id (else fallbackId, else "api_1"), trimmed description of at most
    // 15 characters, normalised server.
    ApiConfiguration normalized(const std::optional<QString>& fallbackId = std::nullopt) const;

    // The entry's address: scheme, normalised server, "/service.asmx".
    QString apiUrl() const;

    // "id", "description", "server", "useHttps" of the normalised entry.
    OrderedJsonObject toJson() const;

    const QString& id() const { return m_id; }
    const QString& description() const { return m_description; }
    const QString& server() const { return m_server; }
    bool useHttps() const { return m_useHttps; }

    bool operator==(const ApiConfiguration&) const = default;

    static constexpr qsizetype kMaxDescriptionLength = 15;

  private:
    QString m_id;
    QString m_description;
    QString m_server;
    bool m_useHttps;
};
