#pragma once

#include "foundation/pos_exception.h"
#include "platform/mail_message.h"
#include "platform/smtp_account.h"

#include <QCoroTask>

#include <chrono>

// The mail server could not be reached, refused TLS, its certificate, the
// login, the sender or the recipient: "Exception: " and what went wrong.
class SmtpError : public PlainException {
  public:
    using PlainException::PlainException;
};

// The server took the whole message and never confirmed it: it may have
// been delivered, so sending it again may mail it twice. Its text is all the
// user sees.
class SmtpUnconfirmedError : public SmtpError {
  public:
    SmtpUnconfirmedError();
    QString userText() const override;

    static const QString kText;
};

// Hands one message to an SMTP server over libcurl. The transfer runs on a
// worker thread and is awaited, so the caller's thread never blocks. TLS is
// always on and verified (host name and certificate) against the trust of
// Qt's default TLS configuration; STARTTLS is required on a plain connection,
// so a server that cannot upgrade hears nothing but EHLO. Nothing is logged.
class SmtpClient {
  public:
    static constexpr std::chrono::seconds kConnectTimeout{20};
    static constexpr std::chrono::seconds kSendTimeout{120};

    // The longest a send waits for the connection, and for all of it.
    struct Limits {
        std::chrono::milliseconds connect = kConnectTimeout;
        std::chrono::milliseconds send = kSendTimeout;
    };

    // Raises SmtpError, before connecting when the host or an address is
    // unusable, and SmtpUnconfirmedError when the message went without an answer.
    static QCoro::Task<void> send(SmtpAccount account, MailMessage message);
    static QCoro::Task<void> send(SmtpAccount account, MailMessage message, Limits limits);
};
