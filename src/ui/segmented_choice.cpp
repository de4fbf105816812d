/*
 * Builds a row of checkable buttons whose exclusive QButtonGroup holds the current choice.
 * addOption() files each button under its value twice: in the group, which reports taps and the
 * checked id, and in m_buttons, where the setters look it up.
 */
#include "ui/segmented_choice.h"

#include "ui/pos_theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

// With two pseudo-states, the :checked:disabled rule outweighs the later :disabled one, so a
// locked row still shows its choice.
const QString kStyle = QStringLiteral(
    "QPushButton[segment=\"true\"] { min-height: @minimumTouch; padding: 0 8px;"
    " border-radius: 22px; border: 1px solid @control; background: @surface; color: @ink; }"
    " QPushButton[segment=\"true\"]:checked { background: @primary; border-color: @primary;"
    " color: @onPrimary; font-weight: 500; }"
    " QPushButton[segment=\"true\"]:checked:disabled { background: @disabledPrimary;"
    " border-color: @disabledPrimary; color: @onDisabledPrimary; }"
    " QPushButton[segment=\"true\"]:disabled { color: @disabledText;"
    " border-color: @outlineVariant; background: @disabledSurface; }");

}  // namespace

SegmentedChoice::SegmentedChoice(QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this)) {
    m_group->setExclusive(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    setStyleSheet(PosTheme::styleSheet(kStyle));
    // idClicked also fires for a tap on the segment already checked, so a receiver can get the
    // same value again.
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedChoice::chosen);
}

void SegmentedChoice::addOption(int value, const QString& label) {
    auto* button = new QPushButton(label, this);
    button->setProperty("segment", true);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A value must not be -1: the group takes that as a request to assign an id itself, and
    // value() returns it for no choice.
    m_group->addButton(button, value);
    m_buttons.insert(value, button);
    layout()->addWidget(button);
}

void SegmentedChoice::setLabel(int value, const QString& label) {
    if (QPushButton* found = button(value)) {
        found->setText(label);
    }
}

void SegmentedChoice::setValue(int value) {
    if (QPushButton* found = button(value)) {
        found->setChecked(true);
    }
}

int SegmentedChoice::value() const {
    return m_group->checkedId();
}

QPushButton* SegmentedChoice::button(int value) const {
    // Gives nullptr for a value that was not added, which the setters then ignore.
    return m_buttons.value(value);
}
