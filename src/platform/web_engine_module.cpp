#include "platform/web_engine_module.h"

#include "platform/recording_web_view.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(webEngineLog, "pos.webengine")

using FactoryFunction = WebViewFactory* (*)();

}  // namespace

QString WebEngineModule::path() {
    const QString beside =
        QCoreApplication::applicationDirPath() + QStringLiteral("/" POS_WEB_ENGINE_MODULE_NAME);
    return QFileInfo::exists(beside) ? beside : QStringLiteral(POS_WEB_ENGINE_MODULE);
}

WebViewFactory* WebEngineModule::engine() {
    if (m_tried) {
        return m_engine;
    }
    m_tried = true;
    QLibrary module(path());
    // Every symbol now: a module that does not fit the program fails here,
    // not in the middle of drawing a page.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    const auto factory = reinterpret_cast<FactoryFunction>(module.resolve("posWebEngineFactory"));
    if (!factory) {
        qCWarning(webEngineLog).noquote()
            << "The browser engine is not available:" << module.errorString();
        return nullptr;
    }
    // The module stays loaded for the life of the process.
    m_engine = factory();
    return m_engine;
}

WebView* WebEngineModule::create(WebViewRules rules, QWidget* parent) {
    if (WebViewFactory* loaded = engine()) {
        return loaded->create(std::move(rules), parent);
    }
    return new RecordingWebView(std::move(rules), parent);
}
