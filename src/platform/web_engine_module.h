#pragma once

#include "platform/web_view_factory.h"

#include <QString>

// The web views of the application. Qt WebEngine takes longer to load than
// the rest of the application together, and most sessions never show a web
// page, so the engine lives in a module loaded the first time a view is made.
// Without the module a view shows nothing and the reason is logged.
class WebEngineModule final : public WebViewFactory {
  public:
    WebView* create(WebViewRules rules, QWidget* parent) override;

  private:
    WebViewFactory* engine();

    bool m_tried = false;
    WebViewFactory* m_engine = nullptr;
};
