/*
 * Keeps what the operator types and points at, and announces updates through changed(). Keys and
 * action labels go to the command box, the keypad, a hint or the workspace's callback, while
 * setInputs brings the workspace's answer back in. The hint and the long-wait flag depend on
 * delayed calls that are not cancelled; a serial number captured by each call tells whether it
 * still applies.
 */
#include "sales/classic_pos_screen_state.h"

#include "foundation/clock.h"

#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCommandKeys = 12;  // "1" to ","

}  // namespace

ClassicPosScreenState::ClassicPosScreenState(ClassicPosInputs inputs, QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_now(Clock::instance().nowLocal()) {
    m_position = m_inputs.paddedMesa;
    connect(&m_keypad, &ClassicKeypad::changed, this, &ClassicPosScreenState::changed);
    connect(&m_selection, &ClassicCatalogueSelection::changed, this,
            &ClassicPosScreenState::changed);
    // setInputs starts the timer only when busy changes, so a screen created busy has to start its
    // own here.
    if (m_inputs.busy) {
        startBusyTimer();
    }
}

void ClassicPosScreenState::setInputs(ClassicPosInputs inputs) {
    // Both comparisons need the old inputs, so they come before the move that overwrites them.
    const bool newTable = inputs.paddedMesa != m_inputs.paddedMesa;
    const bool busyChanged = inputs.busy != m_inputs.busy;
    m_inputs = std::move(inputs);
    if (busyChanged) {
        m_waitingLong = false;
        // Counting both edges tells two busy spells apart. Busy at 0 s (serial 1), idle at 1 s
        // (2), busy at 2 s (3): the first deadline at 3 s finds busy true but serial 3, not 1, and
        // does nothing; the second one fires at 5 s.
        ++m_busySerial;
        if (m_inputs.busy) {
            startBusyTimer();
        }
    }
    if (newTable) {
        m_position = m_inputs.paddedMesa;
        m_selectedReference.reset();
        m_keypad.clear();
    }
    emit changed();
}

void ClassicPosScreenState::tick() {
    m_now = Clock::instance().nowLocal();
    emit changed();
}

void ClassicPosScreenState::selectLine(const QString& reference) {
    m_selectedReference = reference;
    emit changed();
}

const QStringList& ClassicPosScreenState::keyLabels() {
    static const QStringList labels{u"1"_s, u"2"_s, u"3"_s, u"4"_s,      u"5"_s,
                                    u"6"_s, u"7"_s, u"8"_s, u"9"_s,      u"C"_s,
                                    u"0"_s, u","_s, u"*"_s, u"Fechar"_s, u"Quick"_s};
    return labels;
}

void ClassicPosScreenState::pressKey(int index) {
    if (m_inputs.busy || index < 0 || index >= keyLabels().size()) {
        return;
    }
    const QString& label = keyLabels().at(index);
    // Indexes 0 to 11 type something: the command box gets the first chance and the keypad takes
    // what it declines, such as ",". Indexes 12 to 14 are handled by label, like the action
    // buttons.
    if (index < kCommandKeys) {
        if (!_pressCommandKey(label)) {
            m_keypad.press(label);
        }
        return;
    }
    action(label);
}

void ClassicPosScreenState::action(const QString& label) {
    if (m_inputs.busy) {
        return;
    }
    if (label == u"KeyPad") {
        _selectField(m_keypad.selectNextForMesaZero());
    } else if (label == u"*") {
        // Passing false shows the hint for the target field without calling select() on the
        // keypad.
        _selectField(m_keypad.multiplyTarget(), false);
    } else if (m_inputs.onAction) {
        m_inputs.onAction(label, m_keypad, m_position);
    }
}

QString ClassicPosScreenState::hintFor(ClassicField field) {
    switch (field) {
        case ClassicField::quantity:
            return u"KeyPad: Quantidade"_s;
        case ClassicField::value:
            return u"KeyPad: Valor"_s;
        case ClassicField::discount:
            return u"KeyPad: Desconto"_s;
        case ClassicField::reference:
            return u"KeyPad: Referência"_s;
    }
    return {};
}

void ClassicPosScreenState::_selectField(ClassicField field, bool select) {
    if (select) {
        m_keypad.select(field);
    }
    m_hint = hintFor(field);
    emit changed();
    startHintTimer();
}

void ClassicPosScreenState::startHintTimer() {
    // A newer selection makes the older deadline a no-op; the state's end drops it.
    const quint64 serial = ++m_hintSerial;
    Clock::instance().callAfter(std::chrono::milliseconds(kHintMs), this, [this, serial] {
        if (m_hintSerial == serial) {
            m_hint.reset();
            emit changed();
        }
    });
}

void ClassicPosScreenState::startBusyTimer() {
    // Busy ending first makes this deadline a no-op; the state's end drops it.
    const quint64 serial = m_busySerial;
    Clock::instance().callAfter(std::chrono::milliseconds(kSlowReplyMs), this, [this, serial] {
        if (m_busySerial == serial && m_inputs.busy) {
            m_waitingLong = true;
            emit changed();
        }
    });
}

bool ClassicPosScreenState::_typingCommand() const {
    return m_inputs.positionLabel == u"Comanda" && m_inputs.activeMesa.trimmed().isEmpty();
}

bool ClassicPosScreenState::_pressCommandKey(const QString& label) {
    if (!_typingCommand()) {
        return false;
    }
    // Appends to the text already there; _setPositionText enforces the length, so "123456" plus
    // "7" stays "123456". Neither digits nor "C" ask for a notification, so typing by key submits
    // nothing.
    if (label.size() == 1 && label.at(0) >= u'0' && label.at(0) <= u'9') {
        _setPositionText(m_position + label);
        return true;
    }
    if (label == u"C") {
        _setPositionText(QString());
        return true;
    }
    return false;
}

// Filters the whole text, not just its last character, so pasted input obeys the same rule: "12a3"
// becomes "123". The position is stored and announced before the callback runs, and an empty
// result is never submitted.
void ClassicPosScreenState::_setPositionText(const QString& text, bool notify) {
    QString digits;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9' && digits.size() < kMaximumCommandDigits) {
            digits.append(c);
        }
    }
    m_position = digits;
    emit changed();
    if (notify && !digits.isEmpty() && m_inputs.onPositionSubmitted) {
        m_inputs.onPositionSubmitted(digits);
    }
}

QString ClassicPosScreenState::money(std::optional<double> amount) {
    if (!amount) {
        return {};
    }
    // QString::number ignores the locale and writes a point, so the replacement works everywhere:
    // 1234.5 gives "1234,50".
    return QString::number(*amount, 'f', 2).replace(u'.', u',');
}
