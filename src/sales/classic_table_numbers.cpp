/*
 * Reads table and command numbers out of server rows and typed text. Both row readers skip a
 * "Mesa" that is not plain digits and reduce the rest to canonical decimal, so a number from the
 * list can serve as a key into the statuses.
 */
#include "sales/classic_table_numbers.h"

#include "client/classic_pos_repository.h"
#include "foundation/pos_exception.h"

#include <QSet>

#include <algorithm>

namespace {

// A negative limit means any length. The explicit range is narrower than QChar::isDigit, which
// also accepts digits of other scripts.
bool asciiDigits(const QString& text, qsizetype most = -1) {
    if (text.isEmpty() || (most >= 0 && text.size() > most)) {
        return false;
    }
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A digit string's value; failing, like the reading of any reply number, past 64 bits.
qint64 tableValue(const QString& digits) {
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok) {
        throw FormatException(QStringLiteral("Número de mesa inválido: %1").arg(digits));
    }
    return value;
}

QString tableOf(const PosFieldMap& row) {
    return row.value(u"Mesa").value_or(QString()).trimmed();
}

}  // namespace

QStringList classicTableNumbers(const QList<PosFieldMap>& rows) {
    QList<qint64> values;
    QSet<qint64> seen;
    for (const PosFieldMap& row : rows) {
        const QString mesa = tableOf(row);
        if (!asciiDigits(mesa)) {
            continue;
        }
        const qint64 value = tableValue(mesa);
        // Duplicates are judged by value, so "7" and "007" give one entry. Sorting the integers
        // also puts 9 before 10, which sorting the strings would not.
        if (value != 0 && !seen.contains(value)) {
            seen.insert(value);
            values.append(value);
        }
    }
    std::sort(values.begin(), values.end());
    QStringList numbers;
    numbers.reserve(values.size());
    for (const qint64 value : values) {
        numbers.append(QString::number(value));
    }
    return numbers;
}

QHash<QString, ClassicTableStatus> classicOpenTableStatuses(const QList<PosFieldMap>& rows) {
    static const QStringList amountFields{QStringLiteral("Total"), QStringLiteral("Valor_Total"),
                                          QStringLiteral("Valor_Linha_Total"),
                                          QStringLiteral("Valor")};
    QHash<QString, ClassicTableStatus> statuses;
    for (const PosFieldMap& row : rows) {
        const QString mesa = tableOf(row);
        if (!asciiDigits(mesa)) {
            continue;
        }
        std::optional<QString> amount;
        for (const QString& field : amountFields) {
            // The assignment is intended: the loop stops at the first field the row has, even if
            // its text is empty, so later fields are not consulted.
            if ((amount = row.value(field))) {
                break;
            }
        }
        const QString table = QString::number(tableValue(mesa));
        // A table not seen yet yields a default status with total 0. Rows "07" with 2.5 and "7"
        // with 1.25 therefore end as 3.75 under "7".
        const double previous = statuses.value(table).total;
        statuses.insert(
            table,
            {previous + ClassicPosRepository::number(amount.value_or(QStringLiteral("0"))), true});
    }
    return statuses;
}

std::optional<QString> classicCommandCode(const QString& text) {
    const QString code = text.trimmed();
    if (!asciiDigits(code, 6)) {
        return std::nullopt;
    }
    // Leading zeros survive here, unlike in table numbers: " 007 " gives "007".
    return code;
}
