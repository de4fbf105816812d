#include "backoffice/pos_supplier_search_screen.h"

#include "i18n/pos_text.h"
#include "ui/card_button.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxContentWidth = 760;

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
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    column->addWidget(m_progress);
    setHeader(header);

    m_failed = new QLabel(this);
    m_failed->setObjectName(u"supplierSearchFailed"_s);
    m_failed->setWordWrap(true);
    m_failed->setStyleSheet(PosTheme::styleSheet(u"color: @error;"_s));
    contentLayout()->addWidget(m_failed);
    m_empty = new QLabel(this);
    m_empty->setObjectName(u"supplierSearchEmpty"_s);
    m_empty->setProperty("role", "muted");
    contentLayout()->addWidget(m_empty);
    m_list = new QVBoxLayout;
    m_list->setSpacing(8);
    contentLayout()->addLayout(m_list);
    contentLayout()->addStretch(1);

    const auto search = [this] {
        m_state.editQuery(m_query->text());
        runAction(m_state, [this] { return m_state.search(); });
    };
    connect(m_query, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.editQuery(text); });
    connect(m_query, &QLineEdit::returnPressed, this, search);
    connect(m_searchButton, &QToolButton::clicked, this, search);
    connect(&m_state, &ScreenState::changed, this, &PosSupplierSearchScreen::redraw);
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
    if (searching && m_query->hasFocus()) {
        m_query->clearFocus();
    }
    m_query->setEnabled(!searching);
    m_searchButton->setEnabled(!searching);
    m_progress->setVisible(searching);
    m_failed->setVisible(m_state.failed());
    m_empty->setVisible(m_state.searched() && !searching && !m_state.failed() &&
                        m_state.results().isEmpty());
    if (m_shown != m_state.results()) {
        rebuildResults();
    }
}

void PosSupplierSearchScreen::rebuildResults() {
    while (QLayoutItem* item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_shown = m_state.results();
    for (const PosEntitySearchResult& result : m_shown) {
        auto* entry = new CardButton(u"supplierResult"_s, CardButton::Look::plain, this);
        entry->setProperty("supplierCode", result.code);
        auto* line = new QHBoxLayout(entry);
        line->setContentsMargins(16, 10, 12, 10);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new QLabel(result.name, entry);
        title->setStyleSheet(u"font-weight: 600;"_s);
        title->setWordWrap(true);
        texts->addWidget(title);
        auto* subtitle = new QLabel(result.code, entry);
        subtitle->setProperty("role", "muted");
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        auto* arrow = new QLabel(entry);
        arrow->setPixmap(PosIcon::pixmap(PosIcon::Kind::ChevronRight, 20,
                                         PosTheme::colour(PosTheme::Colour::mutedText)));
        line->addWidget(arrow);
        connect(entry, &QPushButton::clicked, this,
                [this, result] { finish(QVariant::fromValue(result)); });
        m_list->addWidget(entry);
    }
}
