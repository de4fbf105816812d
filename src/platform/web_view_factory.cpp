/*
 * Hands out the process's web view factory: the installed one, which is not owned here, or a
 * recording fallback.
 */
#include "platform/web_view_factory.h"

#include "platform/recording_web_view.h"

namespace {

WebViewFactory* installed = nullptr;

}  // namespace

WebViewFactory& WebViewFactory::instance() {
    static RecordingWebView::Factory recording;
    return installed ? *installed : recording;
}

void WebViewFactory::setInstance(WebViewFactory* factory) {
    installed = factory;
}
