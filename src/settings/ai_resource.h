/*
 * Ties each speech service to its stored name; AppConfig ignores case when reading these, so names
 * must differ by more than case.
 */
#pragma once

#include "settings/enum_names.h"

#include <array>
#include <utility>

// The speech service the assistant uses.
enum class AiResource { openai, googleSpeech, dider };

template <>
struct EnumNames<AiResource> {
    static constexpr std::array values{
        std::pair{AiResource::openai, u"openai"},
        std::pair{AiResource::googleSpeech, u"googleSpeech"},
        std::pair{AiResource::dider, u"dider"},
    };
};
