/*
 * Shows the document history as one of four stacked views, for loading, failure, no documents and
 * the searchable list, which redraw picks from m_state at each changed signal. Loading starts in
 * the constructor and again from the refresh and retry buttons. A tap on a card asks the state to
 * reopen that document; meanwhile a modal indicator covers the page, and the previewRequested
 * signal then pushes the preview. Both the indicator and the preview need a navigator and are left
 * out without one.
 */
#include "backoffice/pos_history_screen.h"

#include "backoffice/history_list_model.h"
#include "documents/pos_invoice_preview_screen.h"
#include "ui/frame_locale.h"
#include "ui/load_failure_view.h"
#include "ui/navigator.h"
#include "ui/navigator_dialog.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"
#include "ui/progress_ring.h"
#include "ui/record_list_view.h"
#include "ui/record_row_delegate.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxContentWidth = 760;
constexpr int kSideMargin = 16;

QString uiText(const QString& key) {
    return FrameLocale::text().ui(key);
}

// A document as a card: a receipt badge, the number and date over the
// customer, the total over a forward chevron; 10 px between cards.
RecordRowDelegate::Look documentLook() {
    RecordRowDelegate::Look look;
    look.spacing = 10;
    look.leading = RecordRowDelegate::Look::Leading::badge;
    look.icon = PosIcon::Kind::Receipt;
    look.chevron = true;
    return look;
}

// The modal progress indicator of a reopening.
class LoadingDialog : public NavigatorDialog {
  public:
    explicit LoadingDialog(QWidget* parent = nullptr) : NavigatorDialog(parent) {
        setObjectName(u"historyLoadingDialog"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(28, 28, 28, 28);
        column->addWidget(new ProgressRing(40, PosTheme::colour(PosTheme::Colour::primary), this),
                          0, Qt::AlignCenter);
    }
};

}  // namespace

// The page is made without a parent, so the caller has to hand it on, as openPreview does with the
// page it gets.
NavigatorPage* HistoryScreenDependencies::documentPreview(const PosInvoice& invoice,
                                                          const GlobalData& session) {
    return new PosInvoicePreviewScreen(invoice, session);
}

PosHistoryScreen::PosHistoryScreen(GlobalData session, QWidget* parent)
    : PosHistoryScreen(std::move(session), Dependencies{}, parent) {}

// m_state takes its transport from the member m_dependencies, not from the parameter already moved
// away, so m_dependencies has to be initialised before it.
PosHistoryScreen::PosHistoryScreen(GlobalData session, Dependencies dependencies, QWidget* parent)
    : TitleBarPage(kMaxContentWidth, parent),
      m_dependencies(std::move(dependencies)),
      m_state(std::move(session), m_dependencies.transport) {
    setObjectName(u"history"_s);
    build();
    showNotificationsOf(m_state);
    connect(&m_state, &ScreenState::changed, this, &PosHistoryScreen::redraw);
    connect(&m_state, &PosHistoryState::previewRequested, this, &PosHistoryScreen::openPreview);
    redraw();
    // Comes last because a change signalled as soon as loading starts must find the views built
    // and redraw connected.
    runAction(m_state, [this] { return m_state.loadHistory(); });
}

PosHistoryScreen::~PosHistoryScreen() {
    // A screen closed under its indicator (the sign-in taking over) takes it along.
    closeLoadingDialog();
}

void PosHistoryScreen::build() {
    m_refresh = addBarAction(PosIcon::Kind::Refresh, QString());
    m_refresh->setObjectName(u"historyRefresh"_s);
    connect(m_refresh, &QToolButton::clicked, this,
            [this] { runAction(m_state, [this] { return m_state.loadHistory(); }); });

    auto* body = new QWidget(this);
    m_views = new QStackedLayout(body);

    m_loadingView = new QWidget(body);
    auto* loading = new QVBoxLayout(m_loadingView);
    loading->addWidget(
        new ProgressRing(40, PosTheme::colour(PosTheme::Colour::primary), m_loadingView), 0,
        Qt::AlignCenter);
    m_views->addWidget(m_loadingView);

    auto* failure = new LoadFailureView(u"history"_s, body);
    m_errorView = failure;
    m_errorText = failure->text();
    m_retry = failure->retry();
    connect(m_retry, &QPushButton::clicked, this,
            [this] { runAction(m_state, [this] { return m_state.loadHistory(); }); });
    m_views->addWidget(m_errorView);

    m_noDocuments = new QLabel(body);
    m_noDocuments->setObjectName(u"historyNoDocuments"_s);
    m_noDocuments->setAlignment(Qt::AlignCenter);
    m_noDocuments->setWordWrap(true);
    m_views->addWidget(m_noDocuments);

    m_listView = new QWidget(body);
    auto* list = new QVBoxLayout(m_listView);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    auto* searchRow = new QWidget(m_listView);
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(16, 16, 16, 8);
    m_search = new QLineEdit(searchRow);
    m_search->setObjectName(u"historySearch"_s);
    m_search->setMaximumWidth(kMaxContentWidth);
    m_search->addAction(
        PosIcon::icon(PosIcon::Kind::Search, PosTheme::colour(PosTheme::Colour::secondaryText)),
        QLineEdit::LeadingPosition);
    m_clear = m_search->addAction(
        PosIcon::icon(PosIcon::Kind::Close, PosTheme::colour(PosTheme::Colour::secondaryText)),
        QLineEdit::TrailingPosition);
    m_clear->setObjectName(u"historyClear"_s);
    connect(m_clear, &QAction::triggered, this, [this] {
        m_search->clear();
        // Clearing the field by code emits textChanged but not textEdited, so the connection below
        // stays silent and the state has to be told here.
        m_state.setSearchText(QString());
    });
    // textEdited reports the user's typing only, so the text that redraw writes into the field
    // does not come back as a new search.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.setSearchText(text); });
    searchLayout->addWidget(m_search);
    list->addWidget(searchRow);

    // Shares the place below the search with the list; redraw shows one of the two and hides the
    // other.
    m_noneFound = new QLabel(m_listView);
    m_noneFound->setObjectName(u"historyNoneFound"_s);
    m_noneFound->setAlignment(Qt::AlignCenter);
    m_noneFound->setMinimumHeight(120);
    list->addWidget(m_noneFound);
    list->addSpacing(8);
    m_list = new RecordListView(m_listView);
    m_list->setObjectName(u"historyList"_s);
    m_list->setColumn(kMaxContentWidth, kSideMargin);
    m_model = new HistoryListModel(m_list);
    m_list->setRecordDelegate(new RecordRowDelegate(documentLook(), m_list));
    m_list->setModel(m_model);
    connect(m_list, &RecordListView::tapped, this, [this](int row) { open(row); });
    list->addWidget(m_list, 1);
    // While the list is visible its stretch of 1 takes the free height. Once it is hidden this
    // empty space takes it instead and keeps the search and the notice at the top.
    list->addStretch();
    m_views->addWidget(m_listView);

    setBody(body);
    // The widgets above are made without their texts, so this must follow the last of them. It
    // sets texts only and can be run again later.
    retranslate();
}

void PosHistoryScreen::retranslate() {
    setTitle(uiText(u"history"_s));
    const QString refresh = uiText(u"refresh"_s);
    m_refresh->setToolTip(refresh);
    m_refresh->setAccessibleName(refresh);
    m_retry->setText(uiText(u"retry"_s));
    m_noDocuments->setText(uiText(u"noDocuments"_s));
    m_noneFound->setText(uiText(u"noDocumentsFound"_s));
    m_search->setPlaceholderText(uiText(u"searchHistory"_s));
    m_clear->setToolTip(uiText(u"clear"_s));
}

void PosHistoryScreen::redraw() {
    m_refresh->setEnabled(!m_state.loading());
    // Settled before the early returns below, so the indicator also goes when the page turns to
    // its loading or failure view.
    if (m_state.reopening()) {
        showLoadingDialog();
    } else {
        closeLoadingDialog();
    }
    // The order of these tests is their precedence: loading covers an old error, and an error
    // covers the documents.
    if (m_state.loading()) {
        m_views->setCurrentWidget(m_loadingView);
        return;
    }
    if (const std::optional<QString>& error = m_state.errorText()) {
        m_errorText->setText(*error);
        m_views->setCurrentWidget(m_errorView);
        return;
    }
    // Tests the whole list, not the filtered one: without documents there is nothing to search and
    // the search field goes too, while a search without hits keeps the field so that it can be
    // changed.
    if (m_state.documents().isEmpty()) {
        m_views->setCurrentWidget(m_noDocuments);
        return;
    }
    // Written only when the texts differ, because setText moves the cursor to the end and would
    // disturb typing in the middle of the text.
    if (m_search->text() != m_state.searchText()) {
        m_search->setText(m_state.searchText());
    }
    m_clear->setVisible(!m_state.searchText().trimmed().isEmpty());
    if (m_model->setDocuments(m_state.documents(), m_state.filtered())) {
        // Another list, or another filter: it shows from its first card.
        m_list->scrollToTop();
    }
    const bool none = m_state.filtered().isEmpty();
    m_noneFound->setVisible(none);
    m_list->setVisible(!none);
    // Read before the switch, so the search gets the focus once when the list appears and not
    // again at each later redraw.
    const bool arriving = m_views->currentWidget() != m_listView;
    m_views->setCurrentWidget(m_listView);
    // The list comes with its search, which takes what is typed from then on.
    if (arriving) {
        focusFirstInput(m_search);
    }
}

// If the page is shown before its documents have come, another view is current and the focus is
// left to redraw.
void PosHistoryScreen::showEvent(QShowEvent* event) {
    TitleBarPage::showEvent(event);
    // Shown again over a closed preview, or loaded before it was shown.
    if (m_views->currentWidget() == m_listView) {
        focusFirstInput(m_search);
    }
}

void PosHistoryScreen::open(int row) {
    // A copy, since a refreshed list may replace the model's documents while this one is still
    // being reopened.
    const PosHistoryDocument document = m_model->document(row);
    runAction(m_state, [this, document] { return m_state.openDocument(document); });
}

void PosHistoryScreen::showLoadingDialog() {
    Navigator* nav = navigator();
    // redraw calls this at each change during a reopening, so an indicator already up is kept and
    // no second one is stacked over it.
    if (m_loadingDialog || !nav) {
        return;
    }
    m_loadingDialog = new LoadingDialog;
    // Remembered so that the closing goes to the navigator that opened the dialog, without asking
    // for the page's navigator again, which matters when the page is being destroyed.
    m_dialogNavigator = nav;
    // Not dismissible: the indicator goes when the reopening ends.
    nav->showDialog(m_loadingDialog, false);
}

// redraw calls this whenever no reopening runs, mostly with no dialog up, so it must do nothing
// then.
void PosHistoryScreen::closeLoadingDialog() {
    if (m_loadingDialog && m_dialogNavigator) {
        m_dialogNavigator->closeDialog(m_loadingDialog);
    }
    // Emptied at once, because showLoadingDialog does nothing while it is set and the next
    // reopening would get no indicator.
    m_loadingDialog.clear();
}

void PosHistoryScreen::openPreview(const PosInvoice& invoice) {
    Navigator* nav = navigator();
    // Tested before the preview is made, so that no page is created that nobody would take.
    if (!nav) {
        return;
    }
    // The history neither waits for the preview nor reads what it gives back.
    nav->push(m_dependencies.preview(invoice, m_state.session()));
}
