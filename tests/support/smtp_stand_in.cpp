/*
 * Runs a Python mail server as a child process and turns the JSON lines it prints, one event each,
 * into records for a test to read. start() writes the certificate and key, launches the script and
 * reads until an event brings the port. After that, output is parsed only when a test asks:
 * messages(), authAttempts(), mailCommands() and quitCommands() first call settle(), which runs
 * readEvents() until as many connections have closed as were opened, or time runs out. The records
 * add up over the life of the object and are never cleared.
 */
#include "support/smtp_stand_in.h"
#include "support/backstop.h"

#include "support/test_certificates.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Debian's interpreter: another python3 earlier on the path may lack Debian's modules.
const QString kPython = QStringLiteral("/usr/bin/python3");

// A short write counts as a failure. The file is closed when the function returns, so its content
// is out of the buffer before the child process is started.
bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A key the event lacks gives an empty string, false or an empty list, so an incomplete event
// still yields a message.
SmtpStandIn::Message messageFrom(const QJsonObject& event) {
    SmtpStandIn::Message message;
    message.mailFrom = event.value(u"mail_from").toString();
    for (const QJsonValue& recipient : event.value(u"rcpt_tos").toArray()) {
        message.recipients.append(recipient.toString());
    }
    for (const QJsonValue& header : event.value(u"headers").toArray()) {
        const QJsonArray pair = header.toArray();
        message.headers.append({pair.at(0).toString(), pair.at(1).toString()});
    }
    for (const QJsonValue& line : event.value(u"raw_headers").toArray()) {
        message.rawHeaderLines.append(line.toString());
    }
    message.fromName = event.value(u"from_name").toString();
    message.fromAddress = event.value(u"from_address").toString();
    message.overTls = event.value(u"tls").toBool();
    for (const QJsonValue& value : event.value(u"parts").toArray()) {
        const QJsonObject part = value.toObject();
        // The bytes travel as base64 because a JSON string cannot carry arbitrary binary data. The
        // initialisers follow the order of Part's fields and must change with it.
        message.parts.append({part.value(u"type").toString(), part.value(u"multipart").toBool(),
                              part.value(u"filename").toString(),
                              part.value(u"disposition").toString(),
                              part.value(u"charset").toString(), part.value(u"encoding").toString(),
                              QByteArray::fromBase64(part.value(u"bytes").toString().toLatin1())});
    }
    return message;
}

}  // namespace

QString SmtpStandIn::Message::header(const QString& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

// Tells apart what header() cannot: an absent header counts 0 and one with an empty value counts
// 1, though both read as "". A header sent twice counts 2, while header() shows just the first.
int SmtpStandIn::Message::headerCount(const QString& name) const {
    int count = 0;
    for (const auto& header : headers) {
        count += header.first.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    }
    return count;
}

QList<SmtpStandIn::Part> SmtpStandIn::Message::leaves() const {
    QList<Part> leaves;
    for (const Part& part : parts) {
        if (!part.multipart) {
            leaves.append(part);
        }
    }
    return leaves;
}

SmtpStandIn::SmtpStandIn() : m_dir(std::make_unique<QTemporaryDir>()) {
    // Standard output carries the events, so the script's errors go straight to the test's own
    // error stream and never mix with the JSON lines.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

SmtpStandIn::~SmtpStandIn() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        // The process should be gone before the members are destroyed: m_process first, then m_dir
        // with the certificate files.
        m_process.waitForFinished(5000);
    }
}

bool SmtpStandIn::start(const Options& options) {
    const TestCertificates::Identity& identity = options.untrustedCertificate
                                                     ? TestCertificates::instance().untrusted()
                                                     : TestCertificates::instance().trusted();
    const QString cert = m_dir->filePath(QStringLiteral("smtp.crt"));
    const QString key = m_dir->filePath(QStringLiteral("smtp.key"));
    // The directory is checked first, so nothing is written when it could not be made.
    if (!m_dir->isValid() || !writeFile(cert, identity.certificate.toPem()) ||
        !writeFile(key, identity.key.toPem())) {
        return false;
    }
    // The strings are the script's own option values. A new Mode needs its own branch, since
    // whatever is not named here becomes "plain"; Stall falls back to "none" in the same way.
    const QString mode = options.mode == Mode::StartTls      ? QStringLiteral("starttls")
                         : options.mode == Mode::ImplicitTls ? QStringLiteral("implicit")
                                                             : QStringLiteral("plain");
    const QString stall = options.stall == Stall::AtRecipient     ? QStringLiteral("rcpt")
                          : options.stall == Stall::AfterData     ? QStringLiteral("data")
                          : options.stall == Stall::DropAfterData ? QStringLiteral("drop")
                          : options.stall == Stall::AtQuit        ? QStringLiteral("quit")
                                                                  : QStringLiteral("none");
    // The arguments go as a list with no shell between, so a user or password with spaces or
    // quotes arrives intact. They are fixed at launch: changing an option later has no effect on
    // the running server.
    m_process.start(
        kPython,
        {QStringLiteral(POS_SMTP_STAND_IN_SCRIPT), QStringLiteral("--mode"), mode,
         QStringLiteral("--cert"), cert, QStringLiteral("--key"), key, QStringLiteral("--user"),
         options.user, QStringLiteral("--password"), options.password, QStringLiteral("--refuse"),
         options.refusedRecipient, QStringLiteral("--data-delay-ms"),
         QString::number(options.acceptDelayMs), QStringLiteral("--stall"), stall});
    if (!m_process.waitForStarted(kBackstopMs)) {
        return false;
    }
    const QDeadlineTimer deadline(kBackstopMs);
    // One read may bring only part of a line, so this loops until the port is known. A script that
    // exits early ends the loop at once instead of using up the deadline. The floor of 1 ms covers
    // a deadline that runs out between the check and the call.
    while (m_port == 0 && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
        readEvents(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return m_port != 0;
}

// Handles each complete line and keeps an unfinished one in m_pending for the next call: after
// "{a}\n{b" the first event is handled and "{b" waits for its newline.
void SmtpStandIn::readEvents(int waitMs) {
    // waitForReadyRead() waits for new data, so with bytes already buffered it could sit out the
    // whole wait for nothing.
    if (m_process.bytesAvailable() == 0) {
        m_process.waitForReadyRead(waitMs);
    }
    m_pending += m_process.readAllStandardOutput();
    qsizetype newline = 0;
    while ((newline = m_pending.indexOf('\n')) >= 0) {
        // A line that is not a JSON object gives an empty one, whose kind matches no branch, so it
        // is dropped.
        const QJsonObject event = QJsonDocument::fromJson(m_pending.left(newline)).object();
        m_pending.remove(0, newline + 1);
        const QString kind = event.value(u"event").toString();
        if (kind == u"ready") {
            m_port = quint16(event.value(u"port").toInt());
        } else if (kind == u"auth") {
            m_auths.append({event.value(u"login").toString(), event.value(u"success").toBool(),
                            event.value(u"tls").toBool()});
        } else if (kind == u"mail") {
            m_mails.append(event.value(u"address").toString());
        } else if (kind == u"message") {
            m_messages.append(messageFrom(event));
        } else if (kind == u"quit") {
            ++m_quits;
        } else if (kind == u"connected") {
            ++m_opened;
        } else if (kind == u"closed") {
            ++m_closed;
        }
    }
}

// With 2 connections opened and 1 closed it keeps reading; with none opened it returns after the
// first look. The wait blocks without running the event loop, so a client in this thread cannot
// make progress meanwhile and should have finished its send before.
void SmtpStandIn::settle() {
    readEvents(0);
    const QDeadlineTimer deadline(backstopMs());
    while (m_closed < m_opened && !deadline.hasExpired() &&
           m_process.state() == QProcess::Running) {
        readEvents(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    // Running out of time only warns: the caller still gets what was recorded up to then.
    if (m_closed < m_opened) {
        qWarning("the mail server still holds %d connections", m_opened - m_closed);
    }
}

QList<SmtpStandIn::Message> SmtpStandIn::messages() {
    settle();
    return m_messages;
}

QList<SmtpStandIn::AuthAttempt> SmtpStandIn::authAttempts() {
    settle();
    return m_auths;
}

QStringList SmtpStandIn::mailCommands() {
    settle();
    return m_mails;
}

int SmtpStandIn::quitCommands() {
    settle();
    return m_quits;
}
