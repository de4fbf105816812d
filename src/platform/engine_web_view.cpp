/*
 * Puts a Qt WebEngine view into a plain widget, filling it without margins. Documents go straight
 * to the page, which holds the rules given at construction.
 */
#include "platform/engine_web_view.h"

#include "platform/guarded_web_page.h"

#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <utility>

EngineWebView::EngineWebView(WebViewRules rules, QWidget* parent)
    : WebView(parent),
      m_view(new QWebEngineView(this)),
      m_page(new GuardedWebPage(std::move(rules), QWebEngineProfile::defaultProfile(), m_view)) {
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

void EngineWebView::loadData(const QByteArray& data, const QString& mimeType,
                             const QString& encoding) {
    m_page->loadData(data, mimeType, encoding);
}

WebView* EngineWebView::Factory::create(WebViewRules rules, QWidget* parent) {
    return new EngineWebView(std::move(rules), parent);
}
