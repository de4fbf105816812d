#pragma once

#include "settings/enum_names.h"

#include <array>
#include <utility>

// How spoken input starts: by a button or as a conversation.
enum class VoiceInputMode { button, conversation };

template <>
struct EnumNames<VoiceInputMode> {
    static constexpr std::array values{
        std::pair{VoiceInputMode::button, u"button"},
        std::pair{VoiceInputMode::conversation, u"conversation"},
    };
};
