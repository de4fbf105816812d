#pragma once

#include "settings/enum_names.h"

#include <array>
#include <utility>

// Whether biometric sign-in starts by itself or from its button.
enum class BiometricLoginMode { automatic, button };

template <>
struct EnumNames<BiometricLoginMode> {
    static constexpr std::array values{
        std::pair{BiometricLoginMode::automatic, u"automatic"},
        std::pair{BiometricLoginMode::button, u"button"},
    };
};
