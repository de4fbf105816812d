#pragma once

#include "backoffice/vendor_section_view.h"

// The salesperson's history section: for now a card saying where it will
// come from. It asks the server nothing.
class VendorHistoryView : public VendorSectionView {
    Q_OBJECT

  public:
    VendorHistoryView(PosVendedorState& state, Page& page, QWidget* parent = nullptr);
};
