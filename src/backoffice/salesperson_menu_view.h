#pragma once

#include "backoffice/salesperson_section_view.h"

class ClampedLabel;

// The salesperson screen's menu: a new customer, the client search, the
// history, and the exit to the sign-in; its title names the current customer.
class SalespersonMenuView : public SalespersonSectionView {
    Q_OBJECT

  public:
    SalespersonMenuView(PosVendedorScreenState& state, Page& page, QWidget* parent = nullptr);

    void redraw() override;

  private:
    void exit();

    ClampedLabel* m_client;
};
