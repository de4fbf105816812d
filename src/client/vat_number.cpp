/*
 * Reduces both texts to their letters and digits in upper case and compares the results, so "pt
 * 123.456-789" matches "PT123456789".
 */
#include "client/vat_number.h"

namespace {

QString bare(const QString& number) {
    QString out;
    out.reserve(number.size());
    for (const QChar c : number) {
        if (c.isLetterOrNumber()) {
            out += c.toUpper();
        }
    }
    return out;
}

}  // namespace

bool sameVatNumber(const QString& first, const QString& second) {
    const QString a = bare(first);
    return !a.isEmpty() && a == bare(second);
}
