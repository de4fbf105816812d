/*
 * Checks addresses against the one allowed origin.
 */
#include "platform/web_view_rules.h"

// With framePort -1, an address naming port 443 or no port passes; an empty frameHost refuses
// every address.
bool WebViewRules::allowsFrame(const QUrl& url) const {
    return url.isValid() && url.scheme() == u"https" && !frameHost.isEmpty() &&
           url.host().compare(frameHost, Qt::CaseInsensitive) == 0 &&
           url.port(443) == (framePort == -1 ? 443 : framePort) && url.userInfo().isEmpty();
}

bool WebViewRules::openWindow(const QUrl& url) const {
    return launcher && allowsFrame(url) && launcher->open(url);
}
