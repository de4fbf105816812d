#pragma once

#include "backoffice/pos_supplier_search_screen_state.h"
#include "ui/record_list.h"
#include "ui/title_bar_page.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;
class RecordListView;

// The supplier picker of a goods receipt: a search on demand and the list of
// suppliers found. A tap on one (or Return on the current one) finishes the
// page with its PosEntitySearchResult; back finishes it with none.
class PosSupplierSearchScreen : public TitleBarPage {
    Q_OBJECT

  public:
    explicit PosSupplierSearchScreen(
        GlobalData session,
        std::shared_ptr<const SoapTransport> transport = SoapTransport::standard(),
        QWidget* parent = nullptr);

    PosSupplierSearchScreenState& state() { return m_state; }
    RecordListView* results() const { return m_results; }
    void retranslate() override;

  private:
    void redraw();

    PosSupplierSearchScreenState m_state;
    QLabel* m_caption = nullptr;
    QLineEdit* m_query = nullptr;
    QToolButton* m_searchButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_failed = nullptr;
    QLabel* m_empty = nullptr;
    RecordListView* m_results = nullptr;
    RecordList<PosEntitySearchResult>* m_model = nullptr;
};
