/*
 * Lists the assistant's ways of answering and the names that the enum_names.h lookups use.
 */
#pragma once

#include "settings/enum_names.h"

#include <array>
#include <utility>

// How the assistant answers.
enum class ResponseMode { voiceAndText, textOnly };

template <>
struct EnumNames<ResponseMode> {
    static constexpr std::array values{
        std::pair{ResponseMode::voiceAndText, u"voiceAndText"},
        std::pair{ResponseMode::textOnly, u"textOnly"},
    };
};
