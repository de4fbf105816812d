/*
 * Builds the client search section once, then only copies state into it. Typing, Enter, a tapped
 * row and the create button call into the state objects, and redraw() brings back the text, the
 * progress, the customers found and whether a new one may be started. Submitting and choosing are
 * coroutines, started through the page's run().
 */
#include "backoffice/salesperson_client_search_view.h"

#include "backoffice/pos_vendedor_screen_state.h"
#include "ui/busy_strip.h"
#include "ui/focus_park.h"
#include "ui/pos_icon.h"
#include "ui/record_list_view.h"
#include "ui/record_row_delegate.h"
#include "ui/titled_card.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A customer found: a person, the name over its code and tax number, and a
// forward chevron; cards apart.
RecordRowDelegate::Look clientLook() {
    using Colour = PosTheme::Colour;
    RecordRowDelegate::Look look;
    look.spacing = 6;
    look.padding = {14, 8, 14, 8};
    look.leading = RecordRowDelegate::Look::Leading::mark;
    look.icon = PosIcon::Kind::Person;
    look.markColour = Colour::ink;
    look.title = {PosTheme::Font::body, QFont::Bold, Colour::onSurface};
    look.detail = {PosTheme::Font::body, QFont::Normal, Colour::mutedText};
    look.chevron = true;
    look.chevronColour = Colour::onSurface;
    return look;
}

}  // namespace

SalespersonClientSearchView::SalespersonClientSearchView(PosVendedorScreenState& state, Page& page,
                                                         QWidget* parent)
    : SalespersonSectionView(state, page, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    addHeader(column, uiText(u"searchEntity"_s));
    auto* card = new TitledCard(u"vendorSearchCard"_s, TitledCard::Heading::bold, this);
    card->setTitle(uiText(u"search"_s));
    card->setIcon(PosIcon::Kind::Search);
    // The lambdas below hold this by reference, so the state has to outlive the view.
    SalespersonClientSearchState& search = state.search();
    m_search = new QLineEdit;
    m_search->setObjectName(u"vendorClientSearch"_s);
    m_search->setPlaceholderText(uiText(u"searchEntityHint"_s));
    // The state may already hold a term when the view is built, so the field starts from it.
    m_search->setText(search.text());
    // textEdited comes only from the user's typing, not from setText(), so filling the field above
    // starts no search.
    connect(m_search, &QLineEdit::textEdited, this,
            [&search](const QString& text) { search.edit(text); });
    connect(m_search, &QLineEdit::returnPressed, this, [this, &search] {
        // submit() takes its text by value: the coroutine keeps its own copy while the field goes
        // on being edited.
        this->page().run([this, &search] { return search.submit(m_search->text()); });
    });
    card->body()->addWidget(captioned(card, uiText(u"searchEntity"_s), m_search));
    m_progress = steadyStrip(card);
    card->body()->addWidget(m_progress);

    m_results = new RecordListView(card);
    m_results->setObjectName(u"vendorClients"_s);
    m_results->setProperty("ground", u"surface"_s);
    m_results->setRecordDelegate(new RecordRowDelegate(clientLook(), m_results));
    m_model = new RecordList<SalespersonEntity>(
        [](const SalespersonEntity& client) {
            // A customer with code 15 and tax number 123 reads "15 · 123" under its name.
            return RecordRow{.title = client.name, .detail = client.code + u" · "_s + client.taxId};
        },
        m_results);
    m_results->setModel(m_model);
    // The page scrolls, not the list: it is as tall as its rows.
    m_results->setFitsRows(true);
    connect(m_results, &RecordListView::tapped, this, [this, &search](int row) {
        // Copied out of the model before the read starts: the results can be replaced or emptied
        // while selectClient() waits, and the row number would then point at another customer or
        // at none.
        const SalespersonEntity client = m_model->record(row);
        this->page().run([&search, client] { return search.selectClient(client); });
    });
    card->body()->addWidget(m_results);

    m_create =
        new QPushButton(PosIcon::icon(PosIcon::Kind::Person), uiText(u"createEntity"_s), card);
    m_create->setObjectName(u"vendorSearchCreate"_s);
    connect(m_create, &QPushButton::clicked, this, [this] { this->state().newClient(); });
    card->body()->addWidget(m_create);
    column->addWidget(card);
}

void SalespersonClientSearchView::redraw() {
    const SalespersonClientSearchState& search = state().search();
    setTextKept(m_search, search.text());
    // Shows for a search and also while a chosen customer is being read, since both raise the same
    // flag.
    m_progress->setVisible(search.searching());
    // No new customer can be started from here while a save is running.
    FocusPark::setEnabled(m_create, !state().isSaving(), this);
    m_model->setRecords(search.clients());
}

void SalespersonClientSearchView::opened() {
    page().focusFirstInput(m_search);
}
