#pragma once

#include "backoffice/pos_history_state.h"
#include "ui/title_bar_page.h"

#include <QList>
#include <QPointer>

#include <functional>

class RecordListView;
class HistoryListModel;
class Navigator;
class NavigatorDialog;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;

// What the history screen talks to; tests put their own in place.
struct HistoryScreenDependencies {
    std::shared_ptr<const SoapTransport> transport = SoapTransport::standard();
    // The page that shows a reopened document: the document preview.
    std::function<NavigatorPage*(const PosInvoice&, const GlobalData&)> preview = &documentPreview;

    static NavigatorPage* documentPreview(const PosInvoice& invoice, const GlobalData& session);
};

// The document history: the last documents as cards under a search field,
// drawn by a delegate for those in view only;
// a tapped card reopens its document as a second copy in the preview, which
// is pushed above the history and not waited for.
class PosHistoryScreen : public TitleBarPage {
    Q_OBJECT

  public:
    using Dependencies = HistoryScreenDependencies;

    explicit PosHistoryScreen(GlobalData session, QWidget* parent = nullptr);
    PosHistoryScreen(GlobalData session, Dependencies dependencies, QWidget* parent = nullptr);
    ~PosHistoryScreen() override;

    PosHistoryState& state() { return m_state; }

    void retranslate() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void build();
    void redraw();
    void open(int row);
    void showLoadingDialog();
    void closeLoadingDialog();
    void openPreview(const PosInvoice& invoice);

    Dependencies m_dependencies;
    PosHistoryState m_state;
    QToolButton* m_refresh = nullptr;
    QStackedLayout* m_views = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_errorView = nullptr;
    QLabel* m_errorText = nullptr;
    QPushButton* m_retry = nullptr;
    QLabel* m_noDocuments = nullptr;
    QWidget* m_listView = nullptr;
    QLineEdit* m_search = nullptr;
    QAction* m_clear = nullptr;
    QLabel* m_noneFound = nullptr;
    RecordListView* m_list = nullptr;
    HistoryListModel* m_model = nullptr;
    QPointer<NavigatorDialog> m_loadingDialog;
    QPointer<Navigator> m_dialogNavigator;
};
