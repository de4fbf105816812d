#pragma once

#include "platform/url_launcher.h"

#include <QString>
#include <QUrl>

#include <memory>

// Where a web view may go beyond the document it was given: frames from one
// https origin, and new windows of that same origin handed to the system
// browser. Everything else stays refused, whatever the page asks for.
struct WebViewRules {
    // The one host (and port, -1 for the default) whose https pages may fill frames.
    QString frameHost;
    int framePort = -1;
    // Opens the address a page asks to show in a new window; none drops it.
    std::shared_ptr<UrlLauncher> launcher;

    bool allowsFrame(const QUrl& url) const;
    // Hands an address of the frames' origin to the launcher; false when it
    // was not opened.
    bool openWindow(const QUrl& url) const;
};
