#pragma once

#include "documents/esc_pos_style.h"

#include <QString>

// One column of a row: its text, its width on the 12-unit grid and its style.
struct EscPosColumn {
    QString text{};
    int width = 12;
    EscPosStyle style{};
};
