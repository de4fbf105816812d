#pragma once

#include <QString>

// The escape of the indented request envelopes: & < > " ' become entities.
QString xmlPrettyEscape(const QString& value);

// The escape of the one-line envelopes: & and < become entities, "]]>" becomes
// "]]&gt;", and C0/C1 control characters other than tab, line feed, carriage
// return and U+0085 become hexadecimal character references.
QString xmlCompactEscape(const QString& value);

// Trims an envelope and removes every run of white space between a ">" and the
// next "<". White space inside a tag is kept.
QString compactXml(const QString& envelope);
