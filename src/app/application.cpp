#include "app/application.h"

#include "i18n/pos_translation_assets.h"
#include "platform/web_view_factory.h"
#include "ui/pos_theme.h"

#include <QMessageBox>

#include <cstdio>

namespace {

// The interface cannot be drawn without its texts: say so and leave.
void failStartUp(const QString& reason) {
    std::fprintf(stderr, "Daduvi: %s\n", qPrintable(reason));
    auto* box =
        new QMessageBox(QMessageBox::Critical, QStringLiteral("Daduvi"),
                        QStringLiteral("Não foi possível iniciar a aplicação.\n\n") + reason);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, [] { QCoreApplication::exit(1); });
    box->show();
}

QCoro::Task<> startUp(QApplication& app, FontConfigWarmUp& fonts, std::unique_ptr<MyApp>& window) {
    std::optional<QString> failure;
    try {
        co_await PosTranslationAssets::load();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // The theme registers the application's fonts, which needs the font
    // configuration read.
    fonts.wait();
    PosTheme::apply(app);
    if (failure) {
        failStartUp(*failure);
        co_return;
    }
    window = std::make_unique<MyApp>();
    window->show();
}

}  // namespace

Application::Application(int& argc, char** argv) : m_app(argc, argv) {
    WebViewFactory::setInstance(&m_webViews);
    QApplication::setOrganizationName(QStringLiteral("Daduvi"));
    QApplication::setApplicationName(QStringLiteral("Daduvi"));
}

Application::~Application() {
    WebViewFactory::setInstance(nullptr);
}

int Application::exec() {
    m_started = startUp(m_app, m_fonts, m_window);
    const int status = QApplication::exec();
    m_window.reset();
    return status;
}
