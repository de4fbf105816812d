/*
 * Turns a JSON value into the text the settings records read, choosing by its type and leaving
 * numbers to numberText.
 */
#include "settings/json_text_form.h"

#include "foundation/ordered_json.h"

#include <QLocale>

#include <cmath>

namespace {

// Integers up to 2^53 are exact in a double; above that the shortest form is used.
constexpr double kLargestExactInteger = 9007199254740992.0;

QString numberText(double number) {
    if (std::isfinite(number) && std::trunc(number) == number &&
        std::fabs(number) <= kLargestExactInteger) {
        // Avoids an exponent for whole numbers: 1e15 becomes "1000000000000000". The bound tested
        // above also keeps the cast within qint64.
        return QString::number(static_cast<qint64>(number));
    }
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

std::optional<QString> jsonTextForm(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            // Keeps null apart from an empty string, which is returned as text.
            return std::nullopt;
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Double:
            return numberText(value.toDouble());
        case QJsonValue::Array:
        case QJsonValue::Object:
            return QString::fromUtf8(encodeJsonValue(value));
    }
    return std::nullopt;
}
