#pragma once

#include "settings/enum_names.h"

#include <array>
#include <utility>

// The kind of terminal, which picks the working screen and who may sign in.
enum class PosTerminal { mesaZero, restaurante, restaurante2, balcao, varejo, stock, vendedor };

template <>
struct EnumNames<PosTerminal> {
    static constexpr std::array values{
        std::pair{PosTerminal::mesaZero, u"mesaZero"},
        std::pair{PosTerminal::restaurante, u"restaurante"},
        std::pair{PosTerminal::restaurante2, u"restaurante2"},
        std::pair{PosTerminal::balcao, u"balcao"},
        std::pair{PosTerminal::varejo, u"varejo"},
        std::pair{PosTerminal::stock, u"stock"},
        std::pair{PosTerminal::vendedor, u"vendedor"},
    };
};
