#pragma once

#include <QString>

// Whether two texts write the same VAT number: the same letters and digits,
// letter case, blanks, dots and hyphens aside. A blank number is no number,
// so it matches nothing.
bool sameVatNumber(const QString& first, const QString& second);
