// The application as scripts/run --demo runs it: the application itself, whose
// process also trusts the one authority of the demo back office, named on its
// command line. The trust is the process's own (Qt's default TLS
// configuration: the system's authorities and that one), every connection is
// still verified, and the product's program has no such option: this program
// is built with the test back office only, and never installed. The back
// office makes its authority afresh at each start and deletes its key as soon
// as it has signed the back office's certificate: it vouches for nothing else.
#include "app/application.h"
#include "support/demo_authority.h"

#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char* argv[]) {
    Application application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption authority(
        QStringLiteral("authority"),
        QStringLiteral("The demo back office's certificate authority, one PEM certificate."),
        QStringLiteral("file"));
    parser.addOption(authority);
    // Other arguments are the application's, which reads none.
    (void)parser.parse(QCoreApplication::arguments());
    if (!trustDemoAuthority(parser.value(authority))) {
        std::fprintf(stderr, "pos_demo: --authority names no file of one PEM certificate\n");
        return 2;
    }
    return application.exec();
}
