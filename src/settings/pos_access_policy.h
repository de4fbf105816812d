#pragma once

#include "settings/pos_terminal.h"

#include <QString>

// Whether a signed-in user may work on this terminal, from the terminal kind
// and the user's level and flags in the sign-in reply.
class PosAccessPolicy {
  public:
    PosAccessPolicy() = delete;

    // A flag of the reply is on: "1", "true", "sim", "yes" or "s", in any case.
    static bool enabled(const QString& flag);
    static bool allows(PosTerminal terminal, const QString& level, const QString& posFlag,
                       const QString& vendedorFlag);
};
