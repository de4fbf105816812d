#include "platform/url_launcher.h"

#include <QDesktopServices>

bool DesktopUrlLauncher::open(const QUrl& url) {
    // Only web addresses leave the application this way.
    if (url.scheme() != u"https" && url.scheme() != u"http" && url.scheme() != u"mailto") {
        return false;
    }
    return QDesktopServices::openUrl(url);
}
