/*
 * Lays out a header and a card with one fixed notice, connecting no signals and reading nothing
 * from the state.
 */
#include "backoffice/salesperson_history_view.h"

#include "ui/notice_label.h"
#include "ui/pos_icon.h"
#include "ui/titled_card.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The state and the page are only passed to the base class. The texts are looked up once, here, so
// this class does not follow a later change of language.
SalespersonHistoryView::SalespersonHistoryView(PosVendedorScreenState& state, Page& page,
                                               QWidget* parent)
    : SalespersonSectionView(state, page, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    addHeader(column, uiText(u"history"_s));
    auto* history = new TitledCard(u"vendorHistoryCard"_s, TitledCard::Heading::bold, this);
    history->setTitle(uiText(u"history"_s));
    history->setIcon(PosIcon::Kind::Book);
    auto* pending = new NoticeLabel(NoticeLabel::Tone::accent, history);
    pending->setObjectName(u"vendorHistoryPending"_s);
    pending->setText(uiText(u"sellerHistoryPending"_s));
    history->body()->addWidget(pending);
    column->addWidget(history);
}
