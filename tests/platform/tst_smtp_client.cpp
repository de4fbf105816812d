// A mail server that stalls, on loopback: the send ends, the connection's
// clean-up included, whatever the server leaves unanswered; after a message
// the server took the client still says goodbye, after a failure nothing.
#include "platform/smtp_client.h"
#include "support/backstop.h"
#include "support/smtp_stand_in.h"
#include "support/task_outcome.h"
#include "support/test_certificates.h"

#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(SmtpStandIn::Stall)

class TstSmtpClient : public QObject {
    Q_OBJECT

  public:
    TstSmtpClient() { trustTestCa(); }

  private slots:
    void stalledServerEndsTheSendWithinItsLimit_data() {
        QTest::addColumn<SmtpStandIn::Stall>("stall");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("quits");
        QTest::newRow("end of the message never answered")
            << SmtpStandIn::Stall::AfterData
            << QStringLiteral("Exception: O servidor SMTP não respondeu a tempo.") << 0;
        QTest::newRow("QUIT never answered") << SmtpStandIn::Stall::AtQuit << QString() << 1;
        QTest::newRow("every command answered") << SmtpStandIn::Stall::None << QString() << 1;
    }

    void stalledServerEndsTheSendWithinItsLimit() {
        QFETCH(SmtpStandIn::Stall, stall);
        QFETCH(QString, error);
        QFETCH(int, quits);
        SmtpStandIn server;
        QVERIFY(server.start({.stall = stall}));
        SmtpAccount account;
        account.host = QStringLiteral("127.0.0.1");
        account.port = server.port();
        account.user = QStringLiteral("pos");
        account.password = QStringLiteral("pos-mail");
        MailMessage message;
        message.fromAddress = QStringLiteral("loja@example.com");
        message.toAddress = QStringLiteral("cliente@example.com");
        message.subject = QStringLiteral("FS A/12");
        message.textBody = QStringLiteral("Segue em anexo o documento FS A/12.");
        const SmtpClient::Limits limits{.connect = 3s, .send = 3s};

        QElapsedTimer elapsed;
        elapsed.start();
        const auto sending = startTask(SmtpClient::send(account, message, limits));
        POS_TRY_VERIFY(sending->done);
        const qint64 took = elapsed.elapsed();

        QCOMPARE(sending->error, error);
        // Counted once the client has let go of its connection.
        QCOMPARE(server.messages().size(), 1);
        QCOMPARE(server.quitCommands(), quits);
        if (stall == SmtpStandIn::Stall::AfterData) {
            // It waited for the answer up to the limit, not less.
            QVERIFY2(took >= 3000, qPrintable(QString::number(took)));
        }
    }
};

QTEST_GUILESS_MAIN(TstSmtpClient)
#include "tst_smtp_client.moc"
