#include "platform/web_engine_module.h"

#include "platform/program_module.h"
#include "platform/recording_web_view.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <QtGui/private/qopenglcontext_p.h>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(webEngineLog, "pos.webengine")

using FactoryFunction = WebViewFactory* (*)();

// The engine composes its pages on the GPU through a GL context that it shares
// with the widgets. Qt makes that context in the application's constructor
// when Qt::AA_ShareOpenGLContexts is set, which loads the GL driver at every
// start for a map that most sessions never open; it is made here instead,
// before the engine first loads and before any other GL context exists. The
// application owns it and drops it with itself. Without it the engine draws
// in software.
void shareGlContextWithTheEngine() {
    if (QOpenGLContext::globalShareContext() || !qGuiApp) {
        return;
    }
    auto* context = new QOpenGLContext(qGuiApp);
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create()) {
        qCWarning(webEngineLog) << "No GL context to share with the browser engine: it draws in "
                                   "software.";
        delete context;
        return;
    }
    QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
    qt_gl_set_global_share_context(context);
}

}  // namespace

WebViewFactory* WebEngineModule::engine() {
    if (m_tried) {
        return m_engine;
    }
    m_tried = true;
    shareGlContextWithTheEngine();
    const ProgramModule module(QStringLiteral(POS_WEB_ENGINE_MODULE_NAME),
                               QStringLiteral(POS_WEB_ENGINE_MODULE));
    const auto factory = reinterpret_cast<FactoryFunction>(module.function(
        "posWebEngineFactory", QStringLiteral("The browser engine is not available:")));
    if (!factory) {
        return nullptr;
    }
    m_engine = factory();
    return m_engine;
}

WebView* WebEngineModule::create(WebViewRules rules, QWidget* parent) {
    if (WebViewFactory* loaded = engine()) {
        return loaded->create(std::move(rules), parent);
    }
    return new RecordingWebView(std::move(rules), parent);
}
