#pragma once

#include "client/linha_pos.h"

#include <QString>

// A ticket line chosen for a partial close, with the quantity to close now.
struct PosPartialCloseLine {
    QString numeroLinha{};
    QString numeroLinhaDocumento{};
    QString referencia{};
    QString descricao{};
    // The quantity to close now.
    double quantidadeEscolhida = 0;
    // The quantity of the whole line, read leniently from its text.
    double quantidadeLinha = 0;
    QString valor{};
    // The total of the whole line.
    QString valorLinhaTotal{};
    QString percentagemImposto{};
    QString flavours{};
    QString lei{};

    static PosPartialCloseLine fromLinha(const LinhaPos& linha, double quantidadeEscolhida);

    // The line as the partial close sends and shows it: the chosen quantity and
    // the line total scaled to it.
    LinhaPos toLinhaPos() const;

    friend bool operator==(const PosPartialCloseLine&, const PosPartialCloseLine&) = default;
};
