#pragma once

#include <QList>
#include <QString>

// One user the test back office signs in with Access: the pair it checks, and
// what its reply says of the user, the login company and the other companies.
struct BackOfficeUser {
    struct Company {
        QString code;
        QString name;
        QString header{};
    };

    QString username;
    QString password;
    QString userId;
    QString name;
    QString level = QStringLiteral("1");
    // Point-of-sale, salesperson and stock flags as the server writes them ("1", "Sim", "").
    QString pos{};
    QString vendedor{};
    QString stock{};
    QString company = QStringLiteral("1");
    QString companyName = QStringLiteral("Loja de Teste");
    QString header = QStringLiteral("Loja de Teste, Lda.");
    QString country = QStringLiteral("PT");
    QString languageCode = QStringLiteral("PT");
    // Listed before the user's own data, so the login company is not among them
    // unless a test puts it there.
    QList<Company> companies{};
};
