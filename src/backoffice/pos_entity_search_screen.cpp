/*
 * Builds the widgets of the register page once and from then on repaints them from m_state, which
 * holds the rows, the error, the loading flag and the open form. Typing, taps and buttons call the
 * state; its changed signal runs redraw, which reads the results back. The form view alone comes
 * and goes, following the form object of the state. A tap on a row's button travels through use
 * and the chosen signal to finish, which gives the page its result.
 */
#include "backoffice/pos_entity_search_screen.h"

#include "ui/pos_icon.h"
#include "ui/pos_theme.h"
#include "ui/record_list_view.h"
#include "ui/record_row_delegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxContentWidth = 1040;
constexpr int kRowHeight = 68;

// An entity: its code leading, the name over the VAT number, and a filled
// "Usar NIF" button at the end; rules between the rows.
RecordRowDelegate::Look entityLook() {
    RecordRowDelegate::Look look;
    look.frame = RecordRowDelegate::Look::Frame::band;
    look.padding = {12, 0, 12, 0};
    look.minimumHeight = kRowHeight;
    look.leading = RecordRowDelegate::Look::Leading::code;
    look.codeWidth = 60;
    look.action = u"Usar NIF"_s;
    return look;
}

}  // namespace

PosEntitySearchScreen::PosEntitySearchScreen(GlobalData session,
                                             std::shared_ptr<const SoapTransport> transport,
                                             QWidget* parent)
    : TitleBarPage(kMaxContentWidth, parent), m_state(std::move(session), std::move(transport)) {
    setTitle(u"Clientes/Fornecedores"_s);
    build();
    showNotificationsOf(m_state);
    connect(&m_state, &ScreenState::changed, this, &PosEntitySearchScreen::redraw);
    connect(&m_state, &PosEntitySearchScreenState::chosen, this,
            [this](const PosEntitySearchResult& result) { finish(QVariant::fromValue(result)); });
    // No change has been signalled yet, so the first paint is asked for here; it also hides the
    // progress bar and the error label that build leaves showing.
    redraw();
}

void PosEntitySearchScreen::build() {
    QVBoxLayout* content = contentLayout();
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"entitySearchProgress"_s);
    // A range from 0 to 0 makes Qt draw a busy indicator, as a search has no measurable progress.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    m_progress->setStyleSheet(
        PosTheme::styleSheet(u"QProgressBar { border: none; background: @outlineVariant; }"
                             "QProgressBar::chunk { background: @primary; }"_s));
    content->addWidget(m_progress);

    m_error = new QLabel(this);
    m_error->setObjectName(u"entitySearchError"_s);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(PosTheme::styleSheet(u"color: @error; font-weight: 500;"_s));
    content->addWidget(m_error);

    // Holds the form's place above the search and is empty until redraw puts a form view into it.
    m_formHolder = new QVBoxLayout;
    m_formHolder->setContentsMargins(0, 0, 0, 0);
    content->addLayout(m_formHolder);

    auto* heading = new QHBoxLayout;
    auto* title = new QLabel(u"Pesquisar"_s, this);
    title->setStyleSheet(u"font-size: 18px; font-weight: 700;"_s);
    heading->addWidget(title, 1);
    auto* create = new QPushButton(PosIcon::icon(PosIcon::Kind::Add), u"NOVO"_s, this);
    create->setObjectName(u"entitySearchNew"_s);
    create->setMinimumHeight(PosTheme::minimumTouch);
    connect(create, &QPushButton::clicked, this, [this] { m_state.newRecord(); });
    heading->addWidget(create);
    content->addLayout(heading);

    auto* caption = new QLabel(u"Pesquisar entidade"_s, this);
    caption->setProperty("role", "muted");
    content->addWidget(caption);
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"entitySearchField"_s);
    m_search->setPlaceholderText(u"Nome, contribuinte ou código"_s);
    m_search->setMinimumHeight(PosTheme::comfortableTouch);
    m_search->addAction(PosIcon::icon(PosIcon::Kind::Search), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_state.editSearch(text); });
    // Enter passes no text along: the search uses what the last textChanged stored in the state.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { m_state.submitSearch(); });
    content->addWidget(m_search);
    // The navigator focuses a page it shows: typing goes to the search.
    setFocusProxy(m_search);

    m_list = new RecordListView(this);
    m_list->setObjectName(u"entitySearchList"_s);
    m_list->setRecordDelegate(new RecordRowDelegate(entityLook(), m_list));
    m_model = new RecordList<PosFieldMap>(
        [](const PosFieldMap& row) {
            return RecordRow{.title = PosEntitySearchScreenState::listName(row),
                             .detail = PosEntitySearchScreenState::listVatNumber(row),
                             .leading = PosEntitySearchScreenState::listCode(row)};
        },
        m_list);
    m_list->setModel(m_model);
    // The page scrolls, not the list: it is as tall as its rows.
    m_list->setFitsRows(true);
    connect(m_list, &RecordListView::tapped, this, [this](int row, int part) {
        // Copied, not referred to, because a search reply may replace the model's rows while the
        // edit below is still waiting for the register.
        const PosFieldMap chosen = m_model->record(row);
        if (part == RecordRowDelegate::kActionPart) {
            m_state.use(chosen);
        } else {
            runAction(m_state, [this, chosen] { return m_state.edit(chosen); });
        }
    });
    content->addWidget(m_list);
    content->addStretch(1);
}

// Runs at each change of the state, whatever changed, so every step here must do no harm when
// nothing of its own is new.
void PosEntitySearchScreen::redraw() {
    m_progress->setVisible(m_state.loading());
    m_error->setText(m_state.errorText().value_or(QString()));
    m_error->setVisible(m_state.errorText().has_value());
    EntityFormDialogState* form = m_state.form();
    // The view is replaced just when the state's form is another object. A search ending or the
    // same record being opened again keeps the view and what was typed into it, while a cancel
    // gives a null form and drops it.
    if (!m_formView || m_formView->state() != form) {
        if (m_formView) {
            // This may be running inside a click on the view's own cancel button, so the view is
            // deleted later and hidden now to leave the page at once.
            m_formView->hide();
            m_formView->deleteLater();
        }
        m_formView = form ? new EntityFormDialog(form, this) : nullptr;
        if (m_formView) {
            m_formHolder->addWidget(m_formView);
            addBackButton(m_formView->cancelButton());
        }
    }
    // The rows are passed on while loading too: the earlier results stay in the list until the
    // newest search brings others or the text gets too short.
    m_model->setRecords(m_state.rows());
}
