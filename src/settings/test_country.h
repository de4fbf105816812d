#pragma once

#include "settings/enum_names.h"

#include <array>
#include <utility>

// Which demo service the demo sign-in reaches; automatic follows the device's country.
enum class TestCountry { automatic, portugal, brazil };

template <>
struct EnumNames<TestCountry> {
    static constexpr std::array values{
        std::pair{TestCountry::automatic, u"automatic"},
        std::pair{TestCountry::portugal, u"portugal"},
        std::pair{TestCountry::brazil, u"brazil"},
    };
};
