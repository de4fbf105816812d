#pragma once

#include "client/salesperson_lookup.h"

#include <QList>
#include <QString>

#include <optional>

// The rules of the customer card's reference lists.
class SalespersonLookups {
  public:
    SalespersonLookups() = delete;

    // The list, led by an entry for the current value when no entry has its
    // code (trimmed, upper-cased); unchanged when current is blank.
    static QList<SalespersonLookup> withCurrent(const QList<SalespersonLookup>& list,
                                                const QString& current);
    // By lower-cased code, compared in UTF-16 code units.
    static QList<SalespersonLookup> sortedByCode(QList<SalespersonLookup> list);
    // The first entry whose code, else whose label, is the value (ignoring
    // case and blanks around).
    static std::optional<SalespersonLookup> byValue(const QList<SalespersonLookup>& list,
                                                    const QString& value);
    static std::optional<SalespersonLookup> byCode(const QList<SalespersonLookup>& list,
                                                   const QString& code);
    // The label, or "" when it is blank or only repeats the code.
    static QString visibleLabel(const SalespersonLookup& item);
    // What a list control offers: the first entry of every code, without
    // blank codes, and of those only the ones with a visible label.
    static QList<SalespersonLookup> distinct(const QList<SalespersonLookup>& list);
    static QList<SalespersonLookup> offered(const QList<SalespersonLookup>& list);
};
