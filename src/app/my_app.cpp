/*
 * Puts the main window together: the routes go into the navigator, the locale is applied, the
 * session warning is installed, and the home page is pushed last, so it is built with all of these
 * in place. Later language changes arrive through settingsChanged and run applyLocale again, which
 * sets process-wide defaults as well as the window's own. The warning hook is global too: the
 * constructor sets it and the destructor clears it.
 */
#include "app/my_app.h"

#include "client/pos_session_navigation.h"
#include "settings/config_service.h"
#include "ui/frame_locale.h"
#include "ui/message_dialog.h"
#include "ui/navigator.h"
#include "ui/routes.h"

#include <QApplication>
#include <QPointer>

namespace {
// Lets callers leave the service out, as the constructor's default argument of nullptr does.
std::shared_ptr<ConfigService> orDefault(std::shared_ptr<ConfigService> service) {
    return service ? std::move(service) : std::make_shared<ConfigService>();
}
}  // namespace

MyApp::MyApp(AppRoutes routes, std::shared_ptr<ConfigService> configService,
             MyAppState::DeviceLocales deviceLocales, QWidget* parent)
    : QMainWindow(parent),
      m_state(orDefault(std::move(configService)), std::move(deviceLocales)),
      m_navigator(new Navigator(this)) {
    setWindowTitle(QStringLiteral("Daduvi"));
    setCentralWidget(m_navigator);
    resize(1280, 800);

    m_navigator->registerRoute(Routes::config, routes.config);
    m_navigator->registerRoute(Routes::login, routes.login);
    m_navigator->registerRoute(Routes::manual, routes.manual);
    // A route table may come without a scanner factory; the route is then not registered.
    if (routes.barcodeScanner) {
        m_navigator->registerRoute(Routes::barcodeScanner, routes.barcodeScanner);
    }
    connect(&m_state, &MyAppState::settingsChanged, this, &MyApp::applyLocale);
    // The state resolved its first settings while it was constructed, before the connection above
    // existed, so they are applied by hand.
    applyLocale(m_state.settings());
    installSessionWarning();
    m_navigator->push(routes.home(m_navigator));
}

MyApp::~MyApp() {
    PosSessionNavigation::setWarningHook(nullptr);
}

void MyApp::applyLocale(const FrameLocaleSettings& settings) {
    // The shared locale, the defaults and the translations change before the pages are
    // retranslated at the end, so that the redraw finds the new ones.
    FrameLocale::set(settings.resolved);
    const QLocale locale = settings.resolved.toQLocale();
    QLocale::setDefault(locale);
    setLocale(locale);
    m_toolkitTranslations.use(locale);
    const auto direction = settings.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    QApplication::setLayoutDirection(direction);
    setLayoutDirection(direction);
    // The open screens stay open and redraw in the new language.
    m_navigator->retranslatePages();
}

void MyApp::installSessionWarning() {
    // Qt sets a QPointer to null when its object is destroyed, which a plain pointer would not
    // show.
    QPointer<Navigator> navigator(m_navigator);
    PosSessionNavigation::setWarningHook([navigator]() -> QCoro::Task<> {
        if (!navigator) {
            co_return;
        }
        auto* dialog = new MessageDialog(QStringLiteral("Sessão terminada"),
                                         QStringLiteral("A sessão terminou. Volte a entrar."),
                                         {QStringLiteral("OK")});
        dialog->setObjectName(QStringLiteral("sessionExpiredDialog"));
        // The return to sign-in waits here until showDialog has finished.
        co_await navigator->showDialog(dialog, false);
        if (navigator) {
            navigator->pushNamedAndRemoveAll(Routes::login);
        }
    });
}
