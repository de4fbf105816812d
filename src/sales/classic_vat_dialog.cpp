/*
 * Builds a dialog with one field, filled with the tax id it is given, and closes it through
 * finish(). The save button and the Return key both pass the trimmed text on, while the cancel
 * button passes no value. The text is not checked here, so the caller gets whatever was typed.
 */
#include "sales/classic_vat_dialog.h"

#include "ui/pos_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ClassicVatDialog::ClassicVatDialog(const QString& taxId, QWidget* parent)
    : NavigatorDialog(parent), m_field(new QLineEdit(taxId, this)) {
    setObjectName(QStringLiteral("vatDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(12);
    auto* heading = new QLabel(QStringLiteral("Contribuinte"), this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setStyleSheet(
        PosTheme::styleSheet(QStringLiteral("font-size: @dialogTitleSize; font-weight: 500;")));
    layout->addWidget(heading);
    auto* caption = new QLabel(QStringLiteral("NIF"), this);
    caption->setBuddy(m_field);
    layout->addWidget(caption);
    m_field->setObjectName(QStringLiteral("customer-vat"));
    m_field->setAccessibleName(QStringLiteral("NIF"));
    m_field->setMinimumSize(280, PosTheme::minimumTouch);
    // A hint for on-screen keyboards only: letters can still be entered.
    m_field->setInputMethodHints(Qt::ImhPreferNumbers);
    connect(m_field, &QLineEdit::returnPressed, this, &ClassicVatDialog::save);
    layout->addWidget(m_field);
    // Whoever gives the dialog the focus gives it to the field.
    setFocusProxy(m_field);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    auto* save = new QPushButton(QStringLiteral("Gravar"), this);
    for (QPushButton* button : {cancel, save}) {
        button->setFlat(true);
        button->setMinimumSize(64, PosTheme::minimumTouch);
        row->addWidget(button);
    }
    // The lambda drops the checked flag that clicked carries, so that finish() runs without a
    // value. That is how a caller tells a cancel from an empty number that was saved.
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    connect(save, &QPushButton::clicked, this, &ClassicVatDialog::save);
    layout->addLayout(row);
}

void ClassicVatDialog::save() {
    finish(m_field->text().trimmed());
}

// The text is selected again at each showing, once the base class has handled the event.
void ClassicVatDialog::showEvent(QShowEvent* event) {
    NavigatorDialog::showEvent(event);
    // What is typed first replaces the number shown.
    m_field->selectAll();
}
