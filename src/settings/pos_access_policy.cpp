/*
 * Decides access from the terminal kind, the numeric level and two flags, all parsed from text
 * first. A level that is not a number matches no wanted level.
 */
#include "settings/pos_access_policy.h"

#include <optional>

namespace {

// The trimmed level as an integer; blank or other text is no level.
std::optional<int> levelOf(const QString& text) {
    bool ok = false;
    const int level = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(level) : std::nullopt;
}

}  // namespace

bool PosAccessPolicy::enabled(const QString& flag) {
    const QString text = flag.trimmed().toLower();
    return text == u"1" || text == u"true" || text == u"sim" || text == u"yes" || text == u"s";
}

bool PosAccessPolicy::allows(PosTerminal terminal, const QString& level, const QString& posFlag,
                             const QString& vendedorFlag) {
    const std::optional<int> userLevel = levelOf(level);
    const bool pos = enabled(posFlag);
    const bool vendedor = enabled(vendedorFlag);
    // An empty optional equals no integer, so a blank level fails each test.
    const auto levelIs = [&](int wanted) { return userLevel == wanted; };
    switch (terminal) {
        case PosTerminal::stock:
            // Either flag shuts the user out here: level 1 with posFlag "sim" is refused.
            return !vendedor && !pos && (levelIs(0) || levelIs(1) || levelIs(2));
        case PosTerminal::vendedor:
            // Level 2 needs the vendedor flag; levels 0 and 1 do not.
            return !pos && (levelIs(0) || levelIs(1) || (levelIs(2) && vendedor));
        case PosTerminal::mesaZero:
        case PosTerminal::restaurante:
        case PosTerminal::restaurante2:
        case PosTerminal::balcao:
        case PosTerminal::varejo:
            // The pos flag alone is enough, even with a blank level.
            return levelIs(0) || levelIs(1) || pos;
    }
    return false;
}
