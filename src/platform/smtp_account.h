#pragma once

#include <QString>

// The mail server one message is handed to, and how it is reached.
struct SmtpAccount {
    enum class Security {
        ImplicitTls,  // TLS from the first byte (smtps)
        StartTls,     // plain connect, upgraded before anything else is said
    };

    QString host;
    int port = 587;
    Security security = Security::StartTls;
    QString user;
    QString password;
};
