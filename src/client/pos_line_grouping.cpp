/*
 * Turns ticket lines into display rows in one pass, then formats them. Each line either starts a
 * row or adds its text to the details of an earlier one, found by line number or, for a
 * zero-valued line without a number, by being the latest row. Amounts come from the line that
 * starts the row, and rows without a positive quantity are dropped only at the end.
 */
#include "client/pos_line_grouping.h"

#include "client/pos_money.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

// The row being built; the unit value and tax rate are not shown.
struct AggLinha {
    QString referencia;
    QString descricao;
    double quantidade = 0;
    double total = 0;
    QStringList detalhes;
};

// One entry per output line, with blank and "-" entries removed: "Sem sal; - ;Bem passado" gives
// "Sem sal" and "Bem passado".
QString cleanDetail(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[\r\n;]+"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("-")) {
        return {};
    }
    QStringList kept;
    for (const QString& piece : trimmed.split(separators)) {
        const QString entry = piece.trimmed();
        if (!entry.isEmpty() && entry != QLatin1String("-")) {
            kept.append(entry);
        }
    }
    return kept.join(QLatin1Char('\n'));
}

// A folded line's name is itself the option or note, so it leads, with the reference standing in
// for a blank description.
QString linhaFlavorText(const LinhaPos& linha) {
    QString name = linha.descricao.trimmed();
    if (name.isEmpty()) {
        name = linha.referencia.trimmed();
    }
    const QString flavours = cleanDetail(linha.flavours);
    if (flavours.isEmpty()) {
        return name;
    }
    if (name.isEmpty()) {
        return flavours;
    }
    return name + QLatin1Char('\n') + flavours;
}

// Whole quantities lose their decimals, others keep three: 2 gives "2" and 1.5 gives "1,500". The
// tolerance absorbs binary noise.
QString formatQtd(double quantidade) {
    const double nearest = std::round(quantidade);
    if (std::fabs(quantidade - nearest) <= 0.0000001) {
        return QString::number(nearest, 'f', 0);
    }
    return PosMoney::formatFixed(quantidade, 3);
}

// Repeats are detected on the whole cleaned block, case included, not entry by entry.
void addDetail(AggLinha& row, const LinhaPos& linha) {
    const QString detail = cleanDetail(linhaFlavorText(linha));
    if (!detail.isEmpty() && !row.detalhes.contains(detail)) {
        row.detalhes.append(detail);
    }
}

}  // namespace

QList<LinhaUI> agruparLinhas(const QList<LinhaPos>& linhas) {
    QList<AggLinha> rows;
    QHash<QString, qsizetype> byLineNumber;
    // Rows are remembered by index because appending can move the list's storage.
    qsizetype last = -1;

    for (const LinhaPos& linha : linhas) {
        const double quantidade = PosMoney::parseMoney(linha.quantidade);
        const double total = PosMoney::parseMoney(linha.valorLinhaTotal);
        const double valor = PosMoney::parseMoney(linha.valor);
        const QString numero = linha.numeroLinha.trimmed();

        if (!numero.isEmpty()) {
            const auto known = byLineNumber.constFind(numero);
            if (known != byLineNumber.cend()) {
                // The repeated line's quantity and total are not added to the row.
                addDetail(rows[*known], linha);
                continue;
            }
        } else if (valor == 0 && total == 0 && last >= 0) {
            addDetail(rows[last], linha);
            continue;
        }

        AggLinha row{
            .referencia = linha.referencia,
            .descricao = linha.descricao,
            .quantidade = quantidade,
            .total = total,
            .detalhes = {},
        };
        const QString flavours = cleanDetail(linha.flavours);
        if (!flavours.isEmpty()) {
            row.detalhes.append(flavours);
        }
        rows.append(row);
        last = rows.size() - 1;
        if (!numero.isEmpty()) {
            byLineNumber.insert(numero, last);
        }
    }

    QList<LinhaUI> result;
    for (const AggLinha& row : rows) {
        // Filtering waits until here so that lines folding into a dropped row vanish with it
        // instead of attaching to the row before.
        if (row.quantidade > 0) {
            result.append(LinhaUI{
                .referencia = row.referencia,
                .descricao = row.descricao,
                .quantidade = formatQtd(row.quantidade),
                .total = PosMoney::formatMoney(row.total),
                .detalhes = row.detalhes.join(QLatin1Char('\n')),
            });
        }
    }
    return result;
}

bool linhaContaParaParcial(const LinhaPos& linha) {
    // Unreadable text parses as 0, so such a quantity excludes the line.
    if (PosMoney::parseMoney(linha.quantidade) <= 0) {
        return false;
    }
    return PosMoney::parseMoney(linha.valor) != 0 ||
           PosMoney::parseMoney(linha.valorLinhaTotal) != 0;
}
