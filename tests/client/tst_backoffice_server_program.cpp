// The test back office as a program of its own: no private key of its test
// authorities stays on disk while it runs, and its folder goes when it is
// stopped with SIGTERM or Ctrl-C.
#include "support/backstop.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <signal.h>

class TstBackOfficeServerProgram : public QObject {
    Q_OBJECT

  private slots:
    void stoppedBySignalLeavesNothing_data() {
        QTest::addColumn<int>("signal");
        // Each signal is a row of its own and so gets its own server process.
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("Ctrl-C") << SIGINT;
    }
    void stoppedBySignalLeavesNothing() {
        QFETCH(int, signal);
        // If a check fails early, the destructor of QProcess kills the server, so no process is
        // left running.
        QProcess server;
        server.start(QStringLiteral(POS_BACKOFFICE_SERVER_PROGRAM), {});
        QVERIFY(server.waitForStarted(kBackstopMs));
        QByteArray out;
        const QByteArray label = "CA file: ";
        // Output can arrive cut at any point, so the loop waits for the line break after the label
        // as well; otherwise half a path could be taken for the whole.
        while (!out.contains(label) || !out.mid(out.indexOf(label)).contains('\n')) {
            QVERIFY2(server.waitForReadyRead(kBackstopMs), out.constData());
            out += server.readAllStandardOutput();
        }
        const qsizetype start = out.indexOf(label) + label.size();
        const QString caFile =
            QString::fromLocal8Bit(out.mid(start, out.indexOf('\n', start) - start));
        const QString folder = QFileInfo(caFile).absolutePath();
        // Seen to exist while the server runs, so that its folder's absence at the end proves a
        // removal.
        QVERIFY(QFileInfo::exists(caFile));
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.key")}, QDir::Files), QStringList());
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        // Only the owner may have rights: mode 0700 leaves nothing under the mask, while 0750
        // would leave group read and execute.
        QCOMPARE(QFileInfo(folder).permissions() & others, QFile::Permissions());

        QCOMPARE(::kill(pid_t(server.processId()), signal), 0);
        QVERIFY(server.waitForFinished(kBackstopMs));
        // A process killed by the signal itself would count as a crash exit, so this shows that
        // the program handles the signal and returns normally.
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);
        QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
    }
};

QTEST_GUILESS_MAIN(TstBackOfficeServerProgram)
#include "tst_backoffice_server_program.moc"
