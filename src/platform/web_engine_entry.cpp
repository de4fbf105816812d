// The browser engine as a module of its own, loaded by WebEngineModule the
// first time the application makes a web view.
#include "platform/engine_web_view.h"

extern "C" Q_DECL_EXPORT WebViewFactory* posWebEngineFactory() {
    static EngineWebView::Factory factory;
    return &factory;
}
