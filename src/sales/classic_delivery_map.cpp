/*
 * Shows one address query either as a hint label or as a web page with the provider's map. The
 * constructor and setQuery() both lead to rebuild(), which drops the old web view and picks which
 * of the two is visible. The label lives as long as the widget, while the web view lasts for one
 * query.
 */
#include "sales/classic_delivery_map.h"

#include "platform/web_view.h"
#include "platform/web_view_factory.h"
#include "ui/classic_label.h"
#include "ui/classic_theme.h"
#include "ui/design_surface.h"

#include <utility>

WebView* deliveryMap(const MapProvider& provider, const QString& query,
                     std::shared_ptr<UrlLauncher> launcher, WebViewFactory& factory,
                     QWidget* parent) {
    // The frame rules go in at creation, before loadData(), so they already hold for the first
    // page.
    WebView* view = factory.create(provider.frameRules(std::move(launcher)), parent);
    view->setObjectName(QStringLiteral("delivery-map"));
    view->setAccessibleName(QStringLiteral("Morada de entrega"));
    view->loadData(provider.embedDocument(query).toUtf8(), QStringLiteral("text/html"),
                   QStringLiteral("utf8"));
    return view;
}

QString ClassicDeliveryMap::placeholderText() {
    return QStringLiteral("Indique a morada para localizar no mapa.");
}

ClassicDeliveryMap::ClassicDeliveryMap(std::optional<MapProvider> provider,
                                       std::shared_ptr<UrlLauncher> launcher,
                                       WebViewFactory& factory, QWidget* parent)
    : QWidget(parent),
      m_provider(std::move(provider)),
      m_launcher(std::move(launcher)),
      m_factory(factory),
      m_placeholder(new ClassicLabel(placeholderText(), this)) {
    m_placeholder->setObjectName(QStringLiteral("delivery-map-placeholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setWordWrap(true);
    m_placeholder->setAutoFillBackground(true);
    QPalette palette = m_placeholder->palette();
    palette.setColor(QPalette::Window, ClassicTheme::field());
    palette.setColor(QPalette::WindowText, ClassicTheme::text());
    m_placeholder->setPalette(palette);
    rebuild();
}

void ClassicDeliveryMap::setQuery(const QString& query) {
    // redraw() on the screen calls this on every state change; the early return keeps the loaded
    // page and its scroll position.
    if (m_built && query == m_query) {
        return;
    }
    m_query = query;
    rebuild();
}

void ClassicDeliveryMap::rebuild() {
    m_built = true;
    // Deleting the view also nulls the QPointer, so webView() gives nullptr when no new view
    // follows.
    delete m_webView;
    if (!m_query.isEmpty() && m_provider) {
        m_webView = deliveryMap(*m_provider, m_query, m_launcher, m_factory, this);
        // The parent may already have its final size and be visible: no resize event would then
        // place the new child, and it would stay hidden without show().
        m_webView->setGeometry(rect());
        m_webView->show();
        m_placeholder->hide();
    } else {
        m_placeholder->show();
    }
}

void ClassicDeliveryMap::resizeEvent(QResizeEvent*) {
    m_placeholder->setGeometry(rect());
    m_placeholder->setFont(
        ClassicTheme::font(ClassicTheme::kTextSize * DesignSurface::scaleFor(this)));
    if (m_webView) {
        m_webView->setGeometry(rect());
    }
}
