#pragma once

#include "backoffice/salesperson_section_view.h"
#include "client/salesperson_entity.h"
#include "ui/record_list.h"

class BusyStrip;
class QLineEdit;
class QPushButton;
class RecordListView;

// The client search section: the search field, the customers found as kit
// rows (each taps open on the card), and the way to a new customer.
class SalespersonClientSearchView : public SalespersonSectionView {
    Q_OBJECT

  public:
    SalespersonClientSearchView(PosVendedorScreenState& state, Page& page,
                                QWidget* parent = nullptr);

    void redraw() override;
    void opened() override;

    RecordListView* results() const { return m_results; }

  private:
    QLineEdit* m_search;
    BusyStrip* m_progress;
    RecordListView* m_results;
    RecordList<SalespersonEntity>* m_model;
    QPushButton* m_create;
};
