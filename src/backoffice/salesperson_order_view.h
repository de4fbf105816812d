#pragma once

#include "backoffice/salesperson_line.h"
#include "backoffice/salesperson_section_view.h"
#include "client/produto_pos.h"
#include "ui/record_list.h"

#include <QPointer>

class BusyStrip;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class RecordListView;
class TitledCard;
class SalespersonOrderState;

// The order section: the values of the next line and the close, the product
// search with the products found below them, and the lines the server took,
// each list a kit list drawn by the rows in sight. A line added comes into
// view in the lines' own list, which fills the room the page shows below the
// controls: the page, with the product tapped, stays where it is. After a
// line or a close, the next one starts at the product search.
class SalespersonOrderView : public SalespersonSectionView {
    Q_OBJECT

  public:
    SalespersonOrderView(PosVendedorScreenState& state, Page& page, QWidget* parent = nullptr);

    void redraw() override;
    void opened() override;

    RecordListView* products() const { return m_products; }
    RecordListView* lines() const { return m_lines; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* valueField(QBoxLayout* into, const QString& name, const QString& caption,
                          void (SalespersonOrderState::*edit)(const QString&));
    void startNextLine();
    void arrangeValues();
    void fitLines(QScrollArea* page);

    TitledCard* m_card;
    QLabel* m_noCustomer;
    QWidget* m_content;
    QLineEdit* m_search;
    BusyStrip* m_progress;
    RecordListView* m_products;
    RecordList<ProdutoPos>* m_productModel;
    QBoxLayout* m_values;
    QBoxLayout* m_closing;
    QLineEdit* m_quantity;
    QLineEdit* m_price;
    QLineEdit* m_discount;
    QLineEdit* m_unit;
    QPushButton* m_close;
    QLabel* m_linesHeading;
    RecordListView* m_lines;
    RecordList<SalespersonLine>* m_lineModel;
    QPointer<QScrollArea> m_page;
    QLabel* m_closeSummary;
};
