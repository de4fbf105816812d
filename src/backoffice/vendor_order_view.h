#pragma once

#include "backoffice/vendor_line.h"
#include "backoffice/vendor_section_view.h"
#include "client/produto_pos.h"
#include "ui/record_list.h"

class BusyStrip;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordListView;
class TitledCard;
class VendorOrderState;

// The order section: the product search with the products found, the values
// of the next line, the close, and the lines the server took, each list a
// kit list drawn by the rows in sight. A line added comes into view; after a
// line or a close, the next one starts at the product search.
class VendorOrderView : public VendorSectionView {
    Q_OBJECT

  public:
    VendorOrderView(PosVendedorState& state, Page& page, QWidget* parent = nullptr);

    void redraw() override;
    void opened() override;

    RecordListView* products() const { return m_products; }
    RecordListView* lines() const { return m_lines; }

  private:
    QLineEdit* valueField(QBoxLayout* into, const QString& name, const QString& caption,
                          void (VendorOrderState::*edit)(const QString&));
    void startNextLine();

    TitledCard* m_card;
    QLabel* m_noCustomer;
    QWidget* m_content;
    QLineEdit* m_search;
    BusyStrip* m_progress;
    RecordListView* m_products;
    RecordList<ProdutoPos>* m_productModel;
    QLineEdit* m_quantity;
    QLineEdit* m_price;
    QLineEdit* m_discount;
    QLineEdit* m_unit;
    QPushButton* m_close;
    QLabel* m_linesHeading;
    RecordListView* m_lines;
    RecordList<VendorLine>* m_lineModel;
    QLabel* m_closeSummary;
};
