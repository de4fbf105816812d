// The mail text as it goes on the wire: line lengths and line ends within
// the limits of RFC 5322, and header texts that no character can break out of.
#include "platform/mime_writer.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// The subject doubles as the sender's name and the body as the HTML, so each row tries its texts
// in two places.
MailMessage sample(const QString& subject, const QString& body) {
    MailMessage message;
    message.fromAddress = QStringLiteral("loja@example.com");
    message.fromName = subject;
    message.toAddress = QStringLiteral("cliente@example.com");
    message.subject = subject;
    message.textBody = body;
    message.htmlBody = body;
    // A name with quotes and a non-ASCII character, and 5000 bytes of 0xFF, which no single line
    // can carry under the limit.
    message.attachments = {
        {QStringLiteral("Fatura \"nº\" 12.pdf"), "application/pdf", QByteArray(5000, '\xff')}};
    return message;
}

}  // namespace

class TstMimeWriter : public QObject {
    Q_OBJECT

  private slots:
    void linesStayWithinTheLimits_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        // Forty ç are 80 bytes in UTF-8, too long for one line even before encoding; the body has
        // spaces before a line break and at its end.
        QTest::newRow("accents") << QString(40, u'ç') + QStringLiteral(" Pão")
                                 << QString(300, u'ã') + QStringLiteral("   \n= .\tfim  ");
        QTest::newRow("four-byte characters")
            << QString::fromUtf8("😀").repeated(30) << QString::fromUtf8("😀").repeated(100);
        // Neither this subject nor the next row's has a space to fold at.
        QTest::newRow("plain text of 61") << QString(61, u'x') << QStringLiteral("corpo");
        QTest::newRow("long plain text") << QString(200, u'a') << QString(500, u'b');
        // The subject carries CR LF, a lone CR and a lone LF; copied as it stands it would start a
        // Bcc header of its own.
        QTest::newRow("line breaks")
            << QStringLiteral("a\r\nBcc: x@y.pt\rb\nc") << QStringLiteral("um\r\ndois\rtrês\n");
    }

    void linesStayWithinTheLimits() {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        const QByteArray text = MimeWriter::write(sample(subject, body),
                                                  QDateTime::currentDateTime(), "id@example.com");
        QVERIFY(text.endsWith("\r\n"));
        // Just the final CR LF is cut, so after the split each line but the last must still end in
        // CR.
        const QList<QByteArray> lines = text.chopped(2).split('\n');
        for (const QByteArray& line : lines) {
            QVERIFY2(line.endsWith('\r') || &line == &lines.last(), line.constData());
            // 78 characters plus the CR that the split left on.
            QVERIFY2(line.size() <= 79, line.constData());
            QVERIFY(!line.chopped(line.endsWith('\r') ? 1 : 0).contains('\r'));
        }
        const QByteArray head = text.left(text.indexOf("\r\n\r\n"));
        QVERIFY(!head.contains("\nBcc"));
        for (const QByteArray& line : head.split('\n')) {
            // A header line is either a folded continuation, which starts with a space, or a new
            // field with its name and colon.
            QVERIFY2(line.startsWith(' ') || QRegularExpression(QStringLiteral("^[A-Za-z-]+: "))
                                                 .match(QString::fromLatin1(line))
                                                 .hasMatch(),
                     line.constData());
        }
    }

    void encodedWordsKeepWholeCharacters() {
        const QString subject = QString::fromUtf8("Ação 😀 ").repeated(12);
        const QByteArray header = MimeWriter::headerText(subject);
        QString decoded;
        const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]+)\\?="));
        for (const QRegularExpressionMatch& match : word.globalMatch(QString::fromLatin1(header))) {
            const QByteArray bytes = QByteArray::fromBase64(match.captured(1).toLatin1());
            // An encoded word that cut a character would decode to U+FFFD, whose bytes EF BF BD
            // differ from the ones it held.
            QCOMPARE(QString::fromUtf8(bytes).toUtf8(), bytes);
            decoded += QString::fromUtf8(bytes);
        }
        QCOMPARE(decoded, subject);
        QCOMPARE(MimeWriter::headerText(QStringLiteral("FS A/12 - Loja")), "FS A/12 - Loja");
        // Tab, CR and LF each become one space, hence two before the c.
        QCOMPARE(MimeWriter::headerText(QStringLiteral("a\tb\r\nc")), "a b  c");
    }

    void quotedPrintableEscapesWhatMustBe() {
        // The equals sign becomes =3D and the space inside the line stays; the space and the tab
        // at line ends become =20 and =09, and the lone LF becomes CR LF.
        QCOMPARE(MimeWriter::quotedPrintable("a=b c \nfim\t"), "a=3Db c=20\r\nfim=09");
        QCOMPARE(MimeWriter::quotedPrintable(QStringLiteral("ç").toUtf8()), "=C3=A7");
    }
};

QTEST_GUILESS_MAIN(TstMimeWriter)
#include "tst_mime_writer.moc"
