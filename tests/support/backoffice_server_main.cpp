// The test back office as a program of its own, for trying the application by
// hand: add the printed CA file to the trusted authorities of the machine or
// of the session, then point a server entry at the printed address.
#include "support/back_office_access.h"
#include "support/back_office_actions.h"
#include "support/back_office_user.h"
#include "support/test_back_office_server.h"
#include "support/test_certificates.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    quitOnSignals(app);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Test back-office SOAP service over HTTPS."));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (default: any free one)."),
        QStringLiteral("port"), QStringLiteral("0"));
    parser.addOption(portOption);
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
        BackOfficeActions::seedSampleShop(server.world());
        // A user to sign in with by hand: "caixa" / "caixa", point of sale and stock.
        BackOfficeAccess::install(server);
        BackOfficeUser user;
        user.username = QStringLiteral("caixa");
        user.password = QStringLiteral("caixa");
        user.userId = QStringLiteral("7");
        user.name = QStringLiteral("Caixa 1");
        user.pos = QStringLiteral("1");
        user.stock = QStringLiteral("1");
        server.world().users.append(user);
        // And a salesperson: "vendas" / "vendas", level 2 with the salesperson flag.
        BackOfficeUser seller;
        seller.username = QStringLiteral("vendas");
        seller.password = QStringLiteral("vendas");
        seller.userId = QStringLiteral("8");
        seller.name = QStringLiteral("Vendedor 1");
        seller.level = QStringLiteral("2");
        seller.vendedor = QStringLiteral("1");
        server.world().users.append(seller);
        if (!server.start(quint16(port))) {
            err << "Cannot listen on 127.0.0.1:" << port << Qt::endl;
            return 1;
        }
        QObject::connect(&server, &TestBackOfficeServer::requestRecorded, &server,
                         [&server, &out](int index) {
                             const RecordedRequest& request = server.requests().at(index);
                             out << request.route() << ' ' << request.comId << Qt::endl;
                         });
        out << "address: " << server.endpoint().toString() << Qt::endl;
        out << "CA file: " << TestCertificates::instance().caFile() << Qt::endl;
        return app.exec();
    } catch (const std::exception& error) {
        err << error.what() << Qt::endl;
        return 1;
    }
}
