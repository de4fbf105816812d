/*
 * Lists the ways to reach the printer and the names that the enum_names.h lookups use.
 */
#pragma once

#include "settings/enum_names.h"

#include <array>
#include <utility>

// How the ticket printer is reached.
enum class PrinterType { bluetooth, ip };

template <>
struct EnumNames<PrinterType> {
    static constexpr std::array values{
        std::pair{PrinterType::bluetooth, u"bluetooth"},
        std::pair{PrinterType::ip, u"ip"},
    };
};
