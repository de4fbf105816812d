#pragma once

#include "platform/web_view.h"
#include "platform/web_view_rules.h"

class QWidget;

// Makes the web views of the screens. The application installs the browser
// engine's at start; until then (and in tests of screen states) views are
// RecordingWebView, which keep what they were given and draw nothing of it.
class WebViewFactory {
  public:
    virtual ~WebViewFactory() = default;
    virtual WebView* create(WebViewRules rules, QWidget* parent) = 0;

    static WebViewFactory& instance();
    // Installs a factory for the whole process; nullptr restores the recording one.
    static void setInstance(WebViewFactory* factory);
};
