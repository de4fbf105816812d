#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// The text form of a stored JSON value, as the settings records read it: a
// string as it stands, true/false, a number in its shortest decimal form ("1"
// for 1), arrays and objects as compact JSON; nothing for null or absent.
std::optional<QString> jsonTextForm(const QJsonValue& value);
