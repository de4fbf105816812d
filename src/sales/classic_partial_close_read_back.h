#pragma once

#include "client/linha_pos.h"
#include "client/pos_partial_close_line.h"

#include <QList>

// Tells from a ticket read back after a partial close whose reply was lost
// whether the server carried that close out.
class ClassicPartialCloseReadBack {
  public:
    ClassicPartialCloseReadBack() = delete;

    // True when the lines after are the lines before less the chosen
    // quantities (a line chosen whole is gone) and nothing else changed. A
    // ticket left unchanged, or changed in any other way, tells nothing for
    // sure and gives false.
    static bool carriedOut(const QList<LinhaPos>& before, const QList<PosPartialCloseLine>& chosen,
                           const QList<LinhaPos>& after);
};
