#pragma once

#include "sales/classic_catalogue_selection.h"
#include "sales/classic_field.h"
#include "sales/classic_keypad.h"
#include "sales/classic_pos_inputs.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// What the sales screen itself keeps: what the user is typing and pointing
// at (the keypad, the position box, the selected line, the grids' pages, the
// keypad hint, the clock). Everything else arrives from the workspace as
// inputs; every intent goes back through the inputs' callbacks.
class ClassicPosScreenState : public QObject {
    Q_OBJECT

  public:
    static constexpr int kHintMs = 1400;
    // How long a step may keep the screen busy before it says that it waits
    // for the server.
    static constexpr int kSlowReplyMs = 3000;
    static constexpr int kMaximumCommandDigits = 6;

    explicit ClassicPosScreenState(ClassicPosInputs inputs, QObject* parent = nullptr);

    const ClassicPosInputs& inputs() const { return m_inputs; }
    // New inputs; a new padded table resets the position box, the keypad
    // and the selected line, the same one keeps them.
    void setInputs(ClassicPosInputs inputs);

    ClassicKeypad& keypad() { return m_keypad; }
    ClassicCatalogueSelection& selection() { return m_selection; }
    const QString& position() const { return m_position; }
    const std::optional<QString>& hint() const { return m_hint; }
    const std::optional<QString>& selectedReference() const { return m_selectedReference; }
    const QDateTime& now() const { return m_now; }
    // Busy for kSlowReplyMs or more without a break.
    bool waitingLong() const { return m_waitingLong; }
    // Reads the clock into now().
    void tick();

    // A line tapped: its reference is the selected one (also while busy).
    void selectLine(const QString& reference);
    // A keypad key by its index (0 to 14).
    void pressKey(int index);
    // An action button, icon or special key; nothing while busy.
    void action(const QString& label);
    void _selectField(ClassicField field, bool select = true);
    // A command terminal with no active command: digit keys type the command.
    bool _typingCommand() const;
    bool _pressCommandKey(const QString& label);
    void _setPositionText(const QString& text, bool notify = false);

    // The keys, left to right and top to bottom.
    static const QStringList& keyLabels();
    // "" for none, else two decimals with a comma and no grouping.
    static QString money(std::optional<double> amount);
    static QString hintFor(ClassicField field);

  signals:
    void changed();

  private:
    void startHintTimer();
    void startBusyTimer();

    ClassicPosInputs m_inputs;
    ClassicKeypad m_keypad;
    ClassicCatalogueSelection m_selection;
    QString m_position;
    std::optional<QString> m_hint;
    std::optional<QString> m_selectedReference;
    QDateTime m_now;
    quint64 m_hintSerial = 0;
    bool m_waitingLong = false;
    quint64 m_busySerial = 0;
};
