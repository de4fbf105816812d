#pragma once

#include "backoffice/pos_history_state.h"
#include "ui/title_bar_page.h"

#include <QList>
#include <QPointer>

#include <functional>

class CardButton;
class Navigator;
class NavigatorDialog;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

// What the history screen talks to; tests put their own in place.
struct HistoryScreenDependencies {
    std::shared_ptr<const SoapTransport> transport = SoapTransport::standard();
    // The page that shows a reopened document: the document preview.
    std::function<NavigatorPage*(const PosInvoice&, const GlobalData&)> preview = &documentPreview;

    static NavigatorPage* documentPreview(const PosInvoice& invoice, const GlobalData& session);
};

// The document history: the last documents as cards under a search field;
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

  private:
    void build();
    void redraw();
    void rebuildCards();
    CardButton* historyCard(const PosHistoryDocument& document);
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
    QVBoxLayout* m_cardColumn = nullptr;
    QList<CardButton*> m_cards;
    bool m_cardsStale = true;
    QPointer<NavigatorDialog> m_loadingDialog;
    QPointer<Navigator> m_dialogNavigator;
};
