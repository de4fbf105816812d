/*
 * Ties each assistant mode to the exact text AppConfig writes and reads back for it.
 */
#pragma once

#include "settings/enum_names.h"

#include <array>
#include <utility>

// Whether the spoken assistant is on.
enum class AiMode { disabled, devuz };

template <>
struct EnumNames<AiMode> {
    static constexpr std::array values{
        std::pair{AiMode::disabled, u"disabled"},
        std::pair{AiMode::devuz, u"devuz"},
    };
};
