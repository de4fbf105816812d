/*
 * Turns a ticket line into one chosen for a partial close, reading its whole quantity as a number,
 * and back into a line that carries the chosen quantity and its share of the total.
 */
#include "client/pos_partial_close_line.h"

#include "client/pos_money.h"

PosPartialCloseLine PosPartialCloseLine::fromLinha(const LinhaPos& linha,
                                                   double quantidadeEscolhida) {
    return PosPartialCloseLine{
        .numeroLinha = linha.numeroLinha,
        .numeroLinhaDocumento = linha.numeroLinhaDocumento,
        .referencia = linha.referencia,
        .descricao = linha.descricao,
        .quantidadeEscolhida = quantidadeEscolhida,
        .quantidadeLinha = PosMoney::parseMoney(linha.quantidade),
        .valor = linha.valor,
        .valorLinhaTotal = linha.valorLinhaTotal,
        .percentagemImposto = linha.percentagemImposto,
        .flavours = linha.flavours,
        .lei = linha.lei,
    };
}

// Choosing 1 of 4 units on a line totalling 10.00 gives a ratio of 0.25 and a total of 2.50; valor
// goes over unscaled. The chosen quantity is not checked against the whole one here.
LinhaPos PosPartialCloseLine::toLinhaPos() const {
    // A line without a readable quantity keeps its whole total.
    const double ratio = quantidadeLinha > 0 ? quantidadeEscolhida / quantidadeLinha : 1.0;
    return LinhaPos{
        .numeroLinha = numeroLinha,
        .numeroLinhaDocumento = numeroLinhaDocumento,
        .referencia = referencia,
        .descricao = descricao,
        .quantidade = PosMoney::formatQuantity(quantidadeEscolhida),
        .valor = valor,
        .valorLinhaTotal = PosMoney::formatMoney(PosMoney::parseMoney(valorLinhaTotal) * ratio),
        .percentagemImposto = percentagemImposto,
        .flavours = flavours,
        .lei = lei,
    };
}
