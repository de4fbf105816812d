#pragma once

#include "client/vendor_lookup.h"

#include <QList>
#include <QString>

#include <optional>

// The rules of the customer card's reference lists.
class VendorLookups {
  public:
    VendorLookups() = delete;

    // The list, led by an entry for the current value when no entry has its
    // code (trimmed, upper-cased); unchanged when current is blank.
    static QList<VendorLookup> withCurrent(const QList<VendorLookup>& list, const QString& current);
    // By lower-cased code, compared in UTF-16 code units.
    static QList<VendorLookup> sortedByCode(QList<VendorLookup> list);
    // The first entry whose code, else whose label, is the value (ignoring
    // case and blanks around).
    static std::optional<VendorLookup> byValue(const QList<VendorLookup>& list,
                                               const QString& value);
    static std::optional<VendorLookup> byCode(const QList<VendorLookup>& list, const QString& code);
    // The label, or "" when it is blank or only repeats the code.
    static QString visibleLabel(const VendorLookup& item);
    // What a list control offers: the first entry of every code, without
    // blank codes, and of those only the ones with a visible label.
    static QList<VendorLookup> distinct(const QList<VendorLookup>& list);
    static QList<VendorLookup> offered(const QList<VendorLookup>& list);
};
