#pragma once

#include "platform/web_view_rules.h"

#include <QByteArray>
#include <QWebEnginePage>

class QWebEngineProfile;

// A browser-engine page that shows the documents it is handed and nothing
// the page itself asks for beyond its rules: frames only from the allowed
// https origin, new windows only of that origin and only through the
// launcher, no certificate error ever passed over, no window opened by script.
class GuardedWebPage : public QWebEnginePage {
    Q_OBJECT

  public:
    GuardedWebPage(WebViewRules rules, QWebEngineProfile* profile, QObject* parent = nullptr);

    void loadData(const QByteArray& data, const QString& mimeType, const QString& encoding);

    // Whether a navigation may go on: the main frame only to the document
    // handed over, a frame only to the allowed origin.
    bool accepts(const QUrl& url, bool isMainFrame) const;
    // What a request for a new window does: the launcher opens an address of
    // the allowed origin; nothing opens inside the application.
    void openWindow(const QUrl& url) const;

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

  private:
    WebViewRules m_rules;
    QByteArray m_document;
};
