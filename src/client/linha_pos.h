#pragma once

#include <QString>

// One ticket line as the server sends it. Every field is text in the server's
// own writing; the names follow the server's elements. Every field has an
// initialiser, so a designated initialiser may leave one out without a warning.
struct LinhaPos {
    // Numero_Linha: the line's number inside the ticket.
    QString numeroLinha{};
    // Numero_Linha_Documento: the line's number in the server document, which
    // a partial close needs.
    QString numeroLinhaDocumento{};
    // Referencia: the article code.
    QString referencia{};
    QString descricao{};
    QString quantidade = QStringLiteral("0");
    // Valor: the unit value.
    QString valor = QStringLiteral("0");
    QString valorLinhaTotal = QStringLiteral("0");
    QString percentagemImposto{};
    // The options and notes chosen for the line, one per line break or ";".
    QString flavours{};
    // Lei: the exemption law text.
    QString lei{};

    friend bool operator==(const LinhaPos&, const LinhaPos&) = default;
};
