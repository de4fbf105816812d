/*
 * Gives a section its common parts: translated text, a header with a back button, captioned fields
 * and a loading strip that keeps its room. The state and the page are held by reference, so both
 * must outlive the view.
 */
#include "backoffice/salesperson_section_view.h"

#include "backoffice/pos_vendedor_screen_state.h"
#include "i18n/pos_text.h"
#include "ui/busy_strip.h"
#include "ui/pos_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SalespersonSectionView::SalespersonSectionView(PosVendedorScreenState& state, Page& page,
                                               QWidget* parent)
    : QWidget(parent), m_state(state), m_page(page) {}

QString SalespersonSectionView::uiText(const QString& key) const {
    return PosText::of(locale()).ui(key);
}

// Call it once per view: backButton() is null until then, and a second call would make it return
// the newer button. The label is returned so that a caller can change the title later.
QLabel* SalespersonSectionView::addHeader(QVBoxLayout* column, const QString& title) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto* back = new QPushButton(PosIcon::icon(PosIcon::Kind::Back), uiText(u"back"_s), row);
    back->setObjectName(u"vendorBack"_s);
    connect(back, &QPushButton::clicked, this, [this] { m_state.goBack(); });
    m_back = back;
    layout->addWidget(back);
    auto* label = new QLabel(title, row);
    label->setObjectName(u"vendorSectionTitle"_s);
    label->setWordWrap(true);
    label->setStyleSheet(u"font-size: 22px; font-weight: 700;"_s);
    layout->addWidget(label, 1);
    column->addWidget(row);
    return label;
}

// setText moves the cursor to the end and clears the undo history even for an equal text, so a
// redraw during typing has to skip it.
void SalespersonSectionView::setTextKept(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) {
        edit->setText(text);
    }
}

QWidget* SalespersonSectionView::captioned(QWidget* parent, const QString& caption,
                                           QWidget* field) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new QLabel(caption, box);
    label->setProperty("role", "muted");
    column->addWidget(label);
    field->setParent(box);
    column->addWidget(field);
    return box;
}

BusyStrip* SalespersonSectionView::steadyStrip(QWidget* parent) {
    auto* strip = new BusyStrip(parent);
    QSizePolicy policy = strip->sizePolicy();
    // sizePolicy() returns a copy, so the flag takes effect only once the policy is set back.
    policy.setRetainSizeWhenHidden(true);
    strip->setSizePolicy(policy);
    return strip;
}
