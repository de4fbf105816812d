/*
 * Stacks a caption over a combo box and turns the user's pick into the value stored with that
 * entry.
 */
#include "ui/labelled_choice.h"

#include "ui/touch_combo_box.h"

#include <QLabel>
#include <QVBoxLayout>

LabelledChoice::LabelledChoice(const QString& name, QWidget* parent)
    : QWidget(parent), m_caption(new QLabel(this)), m_combo(new TouchComboBox(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_caption);
    m_combo->setObjectName(name);
    m_caption->setBuddy(m_combo);
    layout->addWidget(m_combo);
    // activated comes with a pick by the user, even of the entry already shown;
    // currentIndexChanged would also fire when the program changes the entries.
    connect(m_combo, &QComboBox::activated, this,
            [this](int index) { emit chosen(m_combo->itemData(index).toString()); });
}

void LabelledChoice::setCaption(const QString& text) {
    m_caption->setText(text);
}

void LabelledChoice::setEntries(const QList<std::pair<QString, QString>>& entries,
                                const QString& current) {
    m_combo->setEntries(entries, current);
}
