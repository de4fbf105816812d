#pragma once

#include "client/pos_field_map.h"
#include "sales/classic_table_status.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The table numbers of a POS.Tables reply's rows: each row's trimmed "Mesa"
// when it is ASCII digits of a table other than 0, in canonical decimal ("007"
// is "7"), each once, in ascending order. A number beyond 64 bits fails with a
// format error.
QStringList classicTableNumbers(const QList<PosFieldMap>& rows);

// The open amounts per table of the open tickets' rows (POS.Get "%"): every
// row whose "Mesa" is ASCII digits (table 0 too) adds the first of "Total",
// "Valor_Total", "Valor_Linha_Total" and "Valor" it has, an empty one counting
// 0. A number beyond 64 bits fails with a format error.
QHash<QString, ClassicTableStatus> classicOpenTableStatuses(const QList<PosFieldMap>& rows);

// A command number: the trimmed text when it is 1 to 6 ASCII digits.
std::optional<QString> classicCommandCode(const QString& text);
