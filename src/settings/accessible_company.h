#pragma once

#include <QString>

// A company the signed-in user may switch to: code, name and document header.
struct AccessibleCompany {
    QString empresa;
    QString descricao;
    QString cabecalho;

    bool operator==(const AccessibleCompany&) const = default;
};
