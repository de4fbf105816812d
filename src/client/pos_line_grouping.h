#pragma once

#include "client/linha_pos.h"
#include "client/linha_ui.h"

#include <QList>

// The rows of the ticket view: the server sends an article's options and notes
// as extra lines (a repeated line number, or a zero-valued line without one),
// and these fold into the details of the article's row. Lines are never merged.
QList<LinhaUI> agruparLinhas(const QList<LinhaPos>& linhas);

// Whether the partial-close view offers the line: a positive quantity and some value.
bool linhaContaParaParcial(const LinhaPos& linha);
