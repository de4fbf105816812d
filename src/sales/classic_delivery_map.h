#pragma once

#include "platform/url_launcher.h"
#include "platform/web_view.h"
#include "sales/map_provider.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class ClassicLabel;
class WebViewFactory;

// The web view that shows the query on the provider's map: the embed
// document loaded as UTF-8 HTML.
WebView* deliveryMap(const MapProvider& provider, const QString& query,
                     std::shared_ptr<UrlLauncher> launcher, WebViewFactory& factory,
                     QWidget* parent);

// The map of the delivery view, holding one query: a white box with a hint
// while the query is empty (or no provider is set), else the map of the
// query. A new query builds a new web view; the same query keeps the page.
class ClassicDeliveryMap : public QWidget {
    Q_OBJECT

  public:
    static QString placeholderText();

    ClassicDeliveryMap(std::optional<MapProvider> provider, std::shared_ptr<UrlLauncher> launcher,
                       WebViewFactory& factory, QWidget* parent = nullptr);

    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    // The web view shown now; nullptr while the hint shows.
    WebView* webView() const { return m_webView; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void rebuild();

    std::optional<MapProvider> m_provider;
    std::shared_ptr<UrlLauncher> m_launcher;
    WebViewFactory& m_factory;
    QString m_query;
    bool m_built = false;
    ClassicLabel* m_placeholder;
    QPointer<WebView> m_webView;
};
