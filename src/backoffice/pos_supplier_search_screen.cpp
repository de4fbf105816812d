/*
 * Lays out a search field with its button, a busy line and two message labels over a scrolling
 * list, and hands the tapped record back as the page's result. Typing and submitting go into
 * m_state, whose changed signal leads to redraw, and redraw sets what is enabled, shown and listed
 * from that state. retranslate puts in the texts and then redraws, so it also serves as the last
 * step of construction.
 */
#include "backoffice/pos_supplier_search_screen.h"

#include "i18n/pos_text.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"
#include "ui/record_list_view.h"
#include "ui/record_row_delegate.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The page and the list's column both take this width, so the header and the rows keep to the same
// limit.
constexpr int kMaxContentWidth = 760;
constexpr int kSideMargin = 16;

// A supplier: the name over the number, and a forward chevron.
RecordRowDelegate::Look supplierLook() {
    using Colour = PosTheme::Colour;
    RecordRowDelegate::Look look;
    look.spacing = 8;
    look.padding = {16, 10, 12, 10};
    look.title = {PosTheme::Font::body, QFont::DemiBold, Colour::onSurface};
    look.detail = {PosTheme::Font::body, QFont::Normal, Colour::mutedText};
    look.chevron = true;
    look.chevronColour = Colour::mutedText;
    return look;
}

}  // namespace

PosSupplierSearchScreen::PosSupplierSearchScreen(GlobalData session,
                                                 std::shared_ptr<const SoapTransport> transport,
                                                 QWidget* parent)
    : TitleBarPage(kMaxContentWidth, parent), m_state(std::move(session), std::move(transport)) {
    setObjectName(u"supplierSearchScreen"_s);
    auto* header = new QWidget(this);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_caption = new QLabel(header);
    m_caption->setProperty("role", "muted");
    column->addWidget(m_caption);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_query = new QLineEdit(header);
    m_query->setObjectName(u"supplierSearchQuery"_s);
    m_query->setMinimumHeight(PosTheme::minimumTouch);
    m_query->addAction(PosIcon::icon(PosIcon::Kind::Truck), QLineEdit::LeadingPosition);
    m_query->setClearButtonEnabled(false);
    // The navigator focuses the page it opens: the query takes it, so that
    // the first key typed goes into it.
    setFocusProxy(m_query);
    row->addWidget(m_query, 1);
    m_searchButton = new QToolButton(header);
    m_searchButton->setObjectName(u"supplierSearchButton"_s);
    m_searchButton->setIcon(PosIcon::icon(PosIcon::Kind::Search));
    m_searchButton->setIconSize(QSize(24, 24));
    m_searchButton->setMinimumSize(PosTheme::minimumTouch, PosTheme::minimumTouch);
    row->addWidget(m_searchButton);
    column->addLayout(row);
    m_progress = new QProgressBar(header);
    // With minimum and maximum both 0, Qt shows a moving busy bar: the search has no measure of
    // progress to give.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    column->addWidget(m_progress);
    m_failed = new QLabel(header);
    m_failed->setObjectName(u"supplierSearchFailed"_s);
    m_failed->setWordWrap(true);
    m_failed->setStyleSheet(PosTheme::styleSheet(u"color: @error;"_s));
    column->addWidget(m_failed);
    m_empty = new QLabel(header);
    m_empty->setObjectName(u"supplierSearchEmpty"_s);
    m_empty->setProperty("role", "muted");
    column->addWidget(m_empty);
    setHeader(header);

    // The results fill the rest of the page and scroll themselves: a long
    // list is laid out and drawn by the rows in sight only.
    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    // No side margins here: the list gets its own through setColumn.
    bodyLayout->setContentsMargins(0, 16, 0, 0);
    m_results = new RecordListView(body);
    m_results->setObjectName(u"supplierResults"_s);
    m_results->setColumn(kMaxContentWidth, kSideMargin);
    m_results->setRecordDelegate(new RecordRowDelegate(supplierLook(), m_results));
    m_model = new RecordList<PosEntitySearchResult>(
        [](const PosEntitySearchResult& result) {
            return RecordRow{.title = result.name, .detail = result.code};
        },
        m_results);
    m_results->setModel(m_model);
    bodyLayout->addWidget(m_results, 1);
    setBody(body);

    // Return and the button share this. The field is read again because textEdited fires for the
    // user's typing only, not for text set by code, and search() takes its term from the state,
    // not from the widget.
    const auto search = [this] {
        m_state.editQuery(m_query->text());
        runAction(m_state, [this] { return m_state.search(); });
    };
    connect(m_query, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.editQuery(text); });
    connect(m_query, &QLineEdit::returnPressed, this, search);
    connect(m_searchButton, &QToolButton::clicked, this, search);
    connect(m_results, &RecordListView::tapped, this,
            [this](int row) { finish(QVariant::fromValue(m_model->record(row))); });
    connect(&m_state, &ScreenState::changed, this, &PosSupplierSearchScreen::redraw);
    // Must stay last: it ends in redraw, which uses the widgets and m_model without null checks.
    retranslate();
}

void PosSupplierSearchScreen::retranslate() {
    const PosText texts = PosText::of(locale());
    setTitle(texts.ui(u"supplier"_s));
    m_query->setPlaceholderText(texts.ui(u"searchEntityHint"_s));
    m_caption->setText(texts.ui(u"search"_s));
    m_query->setAccessibleName(texts.ui(u"search"_s));
    m_query->setToolTip(texts.ui(u"search"_s));
    m_searchButton->setToolTip(texts.ui(u"search"_s));
    m_failed->setText(texts.ui(u"entitySearchFailed"_s));
    m_empty->setText(texts.ui(u"noResults"_s));
    redraw();
}

void PosSupplierSearchScreen::redraw() {
    const bool searching = m_state.searching();
    // Focus is dropped before the field is disabled. Qt would otherwise pass it on to the next
    // widget that accepts it, and a key pressed during the search would land there.
    if (searching && m_query->hasFocus()) {
        m_query->clearFocus();
    }
    m_query->setEnabled(!searching);
    m_searchButton->setEnabled(!searching);
    m_progress->setVisible(searching);
    m_failed->setVisible(m_state.failed());
    // The message needs a finished, successful search with an empty list. Before the first search
    // searched() is false; after a failure the list is empty too, but only m_failed may show;
    // during a new search the list has already been emptied, and searching() holds the message
    // back.
    m_empty->setVisible(m_state.searched() && !searching && !m_state.failed() &&
                        m_state.results().isEmpty());
    // A redraw has many causes, so the list returns to the top only when setRecords returns true;
    // otherwise the user's scroll position stays.
    if (m_model->setRecords(m_state.results())) {
        m_results->scrollToTop();
    }
}
