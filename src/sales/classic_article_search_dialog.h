#pragma once

#include "sales/classic_article_search_state.h"
#include "ui/navigator_dialog.h"
#include "ui/record_list.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;
class RecordListView;

// The dialog that finds articles on the server by reference, description or
// barcode (typed, or read with the camera page) and answers with the
// ProdutoPos tapped, or nothing on "Cancelar".
class ClassicArticleSearchDialog : public NavigatorDialog {
    Q_OBJECT

  public:
    ClassicArticleSearchDialog(
        GlobalData session, QString entity,
        std::shared_ptr<const SoapTransport> transport = SoapTransport::standard(),
        QWidget* parent = nullptr);

    ClassicArticleSearchState& state() { return m_state; }
    RecordListView* results() const { return m_results; }

  private:
    void redraw();
    void start(QCoro::Task<> (ClassicArticleSearchState::*action)());

    ClassicArticleSearchState m_state;
    QLineEdit* m_field;
    QToolButton* m_scan;
    QToolButton* m_search;
    QProgressBar* m_progress;
    QLabel* m_message;
    RecordListView* m_results;
    RecordList<ProdutoPos>* m_model;
};
