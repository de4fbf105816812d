#pragma once

#include "backoffice/salesperson_section_view.h"

// The salesperson's history section: for now a card saying where it will
// come from. It asks the server nothing.
class SalespersonHistoryView : public SalespersonSectionView {
    Q_OBJECT

  public:
    SalespersonHistoryView(PosVendedorScreenState& state, Page& page, QWidget* parent = nullptr);
};
