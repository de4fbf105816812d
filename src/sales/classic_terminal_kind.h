#pragma once

#include "settings/pos_terminal.h"

#include <QString>

// What a selling kind changes in how the workspace sells.

// balcao and varejo: a typed command instead of a chosen table.
inline bool classicCommandMode(PosTerminal kind) {
    return kind == PosTerminal::balcao || kind == PosTerminal::varejo;
}

// restaurante2 and varejo: the lines go to the temporary entry.
inline bool classicEntryOnly(PosTerminal kind) {
    return kind == PosTerminal::restaurante2 || kind == PosTerminal::varejo;
}

// The position sent with every line change: "-1" in command mode, else "00".
inline QString classicPositionCode(PosTerminal kind) {
    return classicCommandMode(kind) ? QStringLiteral("-1") : QStringLiteral("00");
}
