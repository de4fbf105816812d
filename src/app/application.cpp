#include "app/application.h"

#include "platform/web_view_factory.h"
#include "shell/login_logo.h"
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

QCoro::Task<> startUp(QApplication& app, FontConfigWarmUp& fonts,
                      std::future<PosTranslationAssets::Decoded>& texts,
                      std::unique_ptr<MyApp>& window) {
    std::optional<QString> failure;
    try {
        PosTranslationAssets::use(texts.get());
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

Application::Application(int& argc, char** argv)
    : m_texts(std::async(std::launch::async, [] { return PosTranslationAssets::decode(); })),
      m_app(argc, argv) {
    WebViewFactory::setInstance(&m_webViews);
    QApplication::setOrganizationName(QStringLiteral("Daduvi"));
    QApplication::setApplicationName(QStringLiteral("Daduvi"));
    // The first image read looks through the image plugins' folders, which
    // needs the application object.
    LoginLogo::prepare();
}

Application::~Application() {
    WebViewFactory::setInstance(nullptr);
}

int Application::exec() {
    m_started = startUp(m_app, m_fonts, m_texts, m_window);
    const int status = QApplication::exec();
    m_window.reset();
    return status;
}
