#pragma once

#include "platform/web_view.h"
#include "platform/web_view_factory.h"

class GuardedWebPage;
class QWebEngineView;

// The web view of the application: Qt WebEngine showing a GuardedWebPage.
// Its page lives in the default profile, which keeps nothing on disk.
class EngineWebView final : public WebView {
    Q_OBJECT

  public:
    explicit EngineWebView(WebViewRules rules, QWidget* parent = nullptr);

    void loadData(const QByteArray& data, const QString& mimeType,
                  const QString& encoding) override;

    GuardedWebPage* page() const { return m_page; }
    QWebEngineView* view() const { return m_view; }

    class Factory final : public WebViewFactory {
      public:
        WebView* create(WebViewRules rules, QWidget* parent) override;
    };

  private:
    QWebEngineView* m_view;
    GuardedWebPage* m_page;
};
