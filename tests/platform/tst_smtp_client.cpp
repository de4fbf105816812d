// A mail server that stalls, on loopback: the send ends, the connection's
// clean-up included, whatever the server leaves unanswered; a message it took
// without confirming is told from one it never got; after a message the
// server took the client still says goodbye, after a failure nothing.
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
        // How many messages the server took, and how many QUITs it heard.
        QTest::addColumn<int>("taken");
        QTest::addColumn<int>("quits");
        // Taken and never confirmed: it may have been delivered, so no plain failure.
        const QString unconfirmed = QStringLiteral(
            "O servidor de email não confirmou o envio; o email pode ter sido entregue.");
        QTest::newRow("recipient never answered")
            << SmtpStandIn::Stall::AtRecipient
            << QStringLiteral("Exception: O servidor SMTP não respondeu a tempo.") << 0 << 0;
        QTest::newRow("end of the message never answered")
            << SmtpStandIn::Stall::AfterData << unconfirmed << 1 << 0;
        QTest::newRow("connection dropped after the message")
            << SmtpStandIn::Stall::DropAfterData << unconfirmed << 1 << 0;
        QTest::newRow("QUIT never answered") << SmtpStandIn::Stall::AtQuit << QString() << 1 << 1;
        QTest::newRow("every command answered") << SmtpStandIn::Stall::None << QString() << 1 << 1;
    }

    void stalledServerEndsTheSendWithinItsLimit() {
        QFETCH(SmtpStandIn::Stall, stall);
        QFETCH(QString, error);
        QFETCH(int, taken);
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
        QCOMPARE(server.messages().size(), taken);
        QCOMPARE(server.quitCommands(), quits);
        if (stall == SmtpStandIn::Stall::AfterData || stall == SmtpStandIn::Stall::AtRecipient) {
            // It waited for the answer up to the limit, not less.
            QVERIFY2(took >= 3000, qPrintable(QString::number(took)));
        }
    }
};

QTEST_GUILESS_MAIN(TstSmtpClient)
#include "tst_smtp_client.moc"
