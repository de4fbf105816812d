/*
 * Pure functions over lists of code and label pairs: they find, order, complete and filter entries
 * without changing the caller's list. Codes are trimmed before they are compared, except when
 * sorting.
 */
#include "backoffice/salesperson_lookups.h"

#include <QSet>

#include <algorithm>

QList<SalespersonLookup> SalespersonLookups::withCurrent(const QList<SalespersonLookup>& list,
                                                         const QString& current) {
    const QString c = current.trimmed().toUpper();
    if (c.isEmpty() || std::any_of(list.begin(), list.end(), [&](const SalespersonLookup& item) {
            return item.code.trimmed().toUpper() == c;
        })) {
        return list;
    }
    // The added entry has its code as its label. For the current value "br" and a list with only
    // PT the result is BR, PT; visibleLabel() is empty for that BR, so a list control does not
    // offer it.
    QList<SalespersonLookup> out{{c, c}};
    out.append(list);
    return out;
}

QList<SalespersonLookup> SalespersonLookups::sortedByCode(QList<SalespersonLookup> list) {
    // The sort is stable, so entries with equal codes keep their order. Codes compare as text:
    // "10" comes before "9".
    std::stable_sort(list.begin(), list.end(),
                     [](const SalespersonLookup& a, const SalespersonLookup& b) {
                         return QStringView(a.code.toLower())
                                    .compare(QStringView(b.code.toLower()), Qt::CaseSensitive) < 0;
                     });
    return list;
}

std::optional<SalespersonLookup> SalespersonLookups::byValue(const QList<SalespersonLookup>& list,
                                                             const QString& value) {
    const QString v = value.trimmed().toLower();
    for (const SalespersonLookup& item : list) {
        // Code and label are tested entry by entry, so an earlier match by label wins over a later
        // match by code.
        if (item.code.trimmed().toLower() == v || item.label.trimmed().toLower() == v) {
            return item;
        }
    }
    return std::nullopt;
}

std::optional<SalespersonLookup> SalespersonLookups::byCode(const QList<SalespersonLookup>& list,
                                                            const QString& code) {
    const QString c = code.trimmed().toLower();
    for (const SalespersonLookup& item : list) {
        if (item.code.trimmed().toLower() == c) {
            return item;
        }
    }
    return std::nullopt;
}

QString SalespersonLookups::visibleLabel(const SalespersonLookup& item) {
    const QString label = item.label.trimmed();
    if (label.isEmpty() || label.compare(item.code.trimmed(), Qt::CaseInsensitive) == 0) {
        return {};
    }
    return label;
}

// Codes are compared with their case here, so "pt" and "PT" both stay.
QList<SalespersonLookup> SalespersonLookups::distinct(const QList<SalespersonLookup>& list) {
    QList<SalespersonLookup> out;
    QSet<QString> seen;
    for (const SalespersonLookup& item : list) {
        const QString code = item.code.trimmed();
        if (code.isEmpty() || seen.contains(code)) {
            continue;
        }
        seen.insert(code);
        out.append(item);
    }
    return out;
}

// Duplicates go first: if the first SP has no visible label, a later SP with one is not offered
// either.
QList<SalespersonLookup> SalespersonLookups::offered(const QList<SalespersonLookup>& list) {
    QList<SalespersonLookup> out;
    for (const SalespersonLookup& item : distinct(list)) {
        if (!visibleLabel(item).isEmpty()) {
            out.append(item);
        }
    }
    return out;
}
