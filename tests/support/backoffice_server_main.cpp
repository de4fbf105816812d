// The test back office as a program of its own, with the demo shop: the
// server that scripts/run --demo runs the application against, and one to try
// the application by hand. With --demo it also writes the settings of the
// application in this environment's profile (a throw-away one: it refuses a
// profile that holds anything), so that the application signs in to it at once.
#include "support/back_office_access.h"
#include "support/back_office_actions.h"
#include "support/demo_profile.h"
#include "support/demo_shop.h"
#include "support/test_back_office_server.h"
#include "support/test_certificates.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTask>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTime>

#include <exception>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalSockets[2] = {-1, -1};

void onQuitSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalSockets[1], &byte, 1);
}

// Ctrl-C and SIGTERM end the event loop, so that the program leaves as from
// any other end and its certificates' folder goes with it.
void quitOnSignals(QCoreApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalSockets) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(g_signalSockets[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Writes the profile when asked, then tells how to sign in. The sign-in lines
// come last: whoever waits for the server to be ready waits for them.
QCoro::Task<> announce(const TestBackOfficeServer& server, bool demo) {
    QTextStream out(stdout);
    const BackOfficeUser cashier = DemoShop::cashier();
    try {
        if (demo) {
            QCoro::Task<> writing = DemoProfile::write(server.endpoint(), cashier.username);
            co_await writing;
        }
    } catch (const std::exception& error) {
        QTextStream(stderr) << "Cannot write the demo profile: " << error.what() << Qt::endl;
        // Queued: the event loop may not run yet.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
        co_return;
    }
    const BackOfficeUser seller = DemoShop::salesperson();
    const BackOfficeUser clerk = DemoShop::stockClerk();
    out << "address: " << server.endpoint().toString() << Qt::endl;
    out << "CA file: " << TestCertificates::instance().caFile() << Qt::endl;
    out << "also: " << seller.username << " / " << seller.password << " on a salesperson terminal, "
        << clerk.username << " / " << clerk.password << " on a stock terminal" << Qt::endl;
    out << "user: " << cashier.username << Qt::endl;
    out << "password: " << cashier.password << Qt::endl;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    quitOnSignals(app);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Test back-office SOAP service over HTTPS, with a demo shop."));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (default: any free one)."),
        QStringLiteral("port"), QStringLiteral("0"));
    parser.addOption(portOption);
    const QCommandLineOption demoOption(
        QStringLiteral("demo"),
        QStringLiteral("Write the application's settings for this server into the profile of "
                       "this environment (XDG_CONFIG_HOME), which must hold none yet."));
    parser.addOption(demoOption);
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        err << "Invalid port: " << parser.value(portOption) << Qt::endl;
        return 2;
    }
    try {
        TestBackOfficeServer server;
        BackOfficeActions::install(server);
        BackOfficeAccess::install(server);
        if (!server.start(quint16(port))) {
            err << "Cannot listen on 127.0.0.1:" << port << Qt::endl;
            return 1;
        }
        DemoShop::seed(server);
        QObject::connect(
            &server, &TestBackOfficeServer::requestRecorded, &server, [&server, &out](int index) {
                const RecordedRequest& request = server.requests().at(index);
                QStringList what = {
                    request.method == "GET" ? QString::fromUtf8(request.path) : request.route(),
                    request.version, request.query};
                what.removeAll(QString());
                out << QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) << ' '
                    << what.join(u' ') << Qt::endl;
            });
        const QCoro::Task<> announced = announce(server, parser.isSet(demoOption));
        return app.exec();
    } catch (const std::exception& error) {
        err << error.what() << Qt::endl;
        return 1;
    }
}
