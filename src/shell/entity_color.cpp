/*
 * Holds the fixed list of colours, each a value with two strings. It is built at the first call
 * and shared by reference afterwards.
 */
#include "shell/entity_color.h"

const QList<EntityColor>& EntityColor::values() {
    static const QList<EntityColor> colors{
        {Value::blue, QStringLiteral("Blue"), QStringLiteral("colorBlue")},
        {Value::green, QStringLiteral("Green"), QStringLiteral("colorGreen")},
        {Value::yellow, QStringLiteral("Yellow"), QStringLiteral("colorYellow")},
        {Value::red, QStringLiteral("Red"), QStringLiteral("colorRed")},
        {Value::black, QStringLiteral("Black"), QStringLiteral("colorBlack")},
    };
    return colors;
}
