#pragma once

#include <QByteArray>
#include <QString>

// One message for an SMTP server, all its texts owned, so that the worker
// thread that sends it shares nothing with the caller. The login is wiped
// when the transfer goes.
struct SmtpTransfer {
    QByteArray url;
    QByteArray user;
    QByteArray password;
    QByteArray mailFrom;
    QByteArray mailTo;
    QByteArray caPem;
    QByteArray message;
    // For the texts of a refusal.
    QString host;
    int port = 0;
    long connectTimeoutMs = 0;
    long sendTimeoutMs = 0;

    ~SmtpTransfer() {
        user.fill('\0');
        password.fill('\0');
    }
};

// What became of a transfer.
enum class SmtpTransferResult : int {
    // The server confirmed it took the message.
    sent,
    // Refused, or it failed before the whole message was handed over.
    refused,
    // The whole message went and its confirmation never came: the server may
    // have taken it.
    unconfirmed,
};

// Sends the transfer over libcurl: what became of it, and unless it was sent
// what went wrong in the user's words. A plain C signature, as a module's
// entry point needs. libcurl and the many libraries it
// stands on live in a module of their own (pos_smtp.so), loaded the first
// time a message is sent, so that they cost nothing at every start.
using SmtpTransferFunction = SmtpTransferResult (*)(const SmtpTransfer* transfer, QString* refused);
