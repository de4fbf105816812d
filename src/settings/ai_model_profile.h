#pragma once

#include "settings/enum_names.h"

#include <array>
#include <utility>

// Speed of the assistant's model: fast, medium, slow.
enum class AiModelProfile { rapido, medio, lento };

template <>
struct EnumNames<AiModelProfile> {
    static constexpr std::array values{
        std::pair{AiModelProfile::rapido, u"rapido"},
        std::pair{AiModelProfile::medio, u"medio"},
        std::pair{AiModelProfile::lento, u"lento"},
    };
};
