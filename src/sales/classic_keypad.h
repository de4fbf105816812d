#pragma once

#include "sales/classic_field.h"

#include <QObject>
#include <QString>

#include <array>

// What the user types for the next line change: quantity (empty means 1),
// unit value, discount percentage and article reference, with a comma as
// decimal separator. changed() follows every change.
class ClassicKeypad : public QObject {
    Q_OBJECT

  public:
    explicit ClassicKeypad(QObject* parent = nullptr);

    QString value(ClassicField field) const;
    ClassicField activeField() const { return m_active; }
    ClassicField lastSelectedField() const { return m_lastSelected; }

    // One key on the active field: a digit, "," or "C"; others are ignored.
    void press(const QString& key);
    void select(ClassicField field);
    // quantity → value → discount → quantity; from reference to quantity.
    ClassicField selectNextForMesaZero();
    // The "*" key: an empty quantity becomes 1, and the active field swaps
    // between value and the field selected last.
    ClassicField multiplyTarget();
    void setReference(const QString& text);
    void clear();

    // Keeps the integer part ("0" when empty) and the first two decimals.
    static QString formatDecimal(const QString& text);

  signals:
    void changed();

  private:
    QString& textOf(ClassicField field);

    std::array<QString, 4> m_texts;
    ClassicField m_active = ClassicField::quantity;
    ClassicField m_lastSelected = ClassicField::quantity;
};
