#pragma once

#include "client/linha_pos.h"
#include "client/pos_fiscal_data.h"

#include <QList>

// An issued document as the server reads it back (POS.Get version 2.0): its
// fiscal identity and, when the reply carries them, its own lines.
struct PosIssuedDocument {
    PosFiscalData fiscal;
    // None when the reply carries no line, or none that can be read.
    QList<LinhaPos> lines;
};
