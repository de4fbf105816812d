/*
 * Searches, orders and filters the code and label pairs behind the customer card's lists. The
 * functions keep no state and return new values, so the caller's list is untouched. Codes are
 * compared trimmed, but whether case counts differs from one function to another.
 */
#include "backoffice/vendor_lookups.h"

#include <QSet>

#include <algorithm>

QList<VendorLookup> VendorLookups::withCurrent(const QList<VendorLookup>& list,
                                               const QString& current) {
    const QString c = current.trimmed().toUpper();
    if (c.isEmpty() || std::any_of(list.begin(), list.end(), [&](const VendorLookup& item) {
            return item.code.trimmed().toUpper() == c;
        })) {
        return list;
    }
    // With current " pt " and no such code, the list starts with PT as both code and label.
    // offered() would drop that entry, as its label repeats its code, so it has to be added after
    // that filter.
    QList<VendorLookup> out{{c, c}};
    out.append(list);
    return out;
}

QList<VendorLookup> VendorLookups::sortedByCode(QList<VendorLookup> list) {
    // Codes are compared as text, so "10" comes before "9". Entries with equal codes keep their
    // order.
    std::stable_sort(list.begin(), list.end(), [](const VendorLookup& a, const VendorLookup& b) {
        return QStringView(a.code.toLower())
                   .compare(QStringView(b.code.toLower()), Qt::CaseSensitive) < 0;
    });
    return list;
}

std::optional<VendorLookup> VendorLookups::byValue(const QList<VendorLookup>& list,
                                                   const QString& value) {
    const QString v = value.trimmed().toLower();
    for (const VendorLookup& item : list) {
        // Code and label are tried entry by entry, so an earlier entry's label wins over a later
        // entry's code.
        if (item.code.trimmed().toLower() == v || item.label.trimmed().toLower() == v) {
            return item;
        }
    }
    return std::nullopt;
}

std::optional<VendorLookup> VendorLookups::byCode(const QList<VendorLookup>& list,
                                                  const QString& code) {
    const QString c = code.trimmed().toLower();
    for (const VendorLookup& item : list) {
        if (item.code.trimmed().toLower() == c) {
            return item;
        }
    }
    return std::nullopt;
}

QString VendorLookups::visibleLabel(const VendorLookup& item) {
    const QString label = item.label.trimmed();
    if (label.isEmpty() || label.compare(item.code.trimmed(), Qt::CaseInsensitive) == 0) {
        return {};
    }
    return label;
}

QList<VendorLookup> VendorLookups::distinct(const QList<VendorLookup>& list) {
    QList<VendorLookup> out;
    QSet<QString> seen;
    for (const VendorLookup& item : list) {
        const QString code = item.code.trimmed();
        // Case counts here: "a1" and "A1" both stay, though byCode() treats them as one.
        if (code.isEmpty() || seen.contains(code)) {
            continue;
        }
        seen.insert(code);
        out.append(item);
    }
    return out;
}

QList<VendorLookup> VendorLookups::offered(const QList<VendorLookup>& list) {
    QList<VendorLookup> out;
    // Duplicates go first, so a code whose first entry has no visible label is left out even if a
    // later entry has one.
    for (const VendorLookup& item : distinct(list)) {
        if (!visibleLabel(item).isEmpty()) {
            out.append(item);
        }
    }
    return out;
}
