#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The service endpoint for an address as typed or stored: an https URI whose
// path ends in "/service.asmx". Nothing when the text is no usable address:
// unparsable, without a host, with user information, or a scheme other than
// http or https. An http address is taken over https.
std::optional<QUrl> normalizeApiUri(const QString& text);

// The URI without a port that only restates its scheme's default (80 for
// http, 443 for https), so that "http://h:80" and "http://h" name one server.
QUrl withoutDefaultPort(QUrl url);
