/*
 * Builds the texts of the sales fields key by key. press() hands the active field's text and the
 * key to typed(), which returns the new text or none; a refused key leaves the text alone and
 * sends no changed(). One array holds the four texts, indexed by the enum value of the field, so
 * its size must follow ClassicField.
 */
#include "sales/classic_keypad.h"

#include <optional>

namespace {

constexpr qsizetype kMaxLength = 9;
constexpr qsizetype kDecimals = 2;
constexpr double kMaxDiscount = 100;

const QString kComma = QStringLiteral(",");

bool isDigit(const QString& key) {
    return key.size() == 1 && key[0] >= u'0' && key[0] <= u'9';
}

// The text the key leaves, or none when the key is refused.
std::optional<QString> typed(ClassicField field, const QString& text, const QString& key) {
    if (key == u"C") {
        return QString();
    }
    if (key == kComma) {
        if (field == ClassicField::reference || text.contains(kComma)) {
            return std::nullopt;
        }
        return text.isEmpty() ? QStringLiteral("0,") : text + kComma;
    }
    if (!isDigit(key)) {
        return std::nullopt;
    }
    QString current = text;
    // A lone zero in the quantity is replaced: "0" and then "5" gives "5", not "05".
    if (field == ClassicField::quantity && current == u"0") {
        current.clear();
    }
    if (current.size() >= kMaxLength) {
        return std::nullopt;
    }
    // In "1,25" the comma is at 1, so 4 - 1 - 1 = 2 decimals are there and a further digit is
    // refused.
    const qsizetype comma = current.lastIndexOf(kComma);
    if (comma >= 0 && current.size() - comma - 1 >= kDecimals) {
        return std::nullopt;
    }
    current += key;
    if (field == ClassicField::value || field == ClassicField::discount) {
        current = ClassicKeypad::formatDecimal(current);
    }
    return current;
}

double numberOf(const QString& text) {
    bool ok = false;
    const double number = QString(text).replace(u',', u'.').toDouble(&ok);
    return ok ? number : 0;
}

}  // namespace

ClassicKeypad::ClassicKeypad(QObject* parent) : QObject(parent) {}

QString ClassicKeypad::value(ClassicField field) const {
    return m_texts[std::size_t(field)];
}

QString& ClassicKeypad::textOf(ClassicField field) {
    return m_texts[std::size_t(field)];
}

void ClassicKeypad::press(const QString& key) {
    const std::optional<QString> next = typed(m_active, value(m_active), key);
    if (!next) {
        return;
    }
    // Tested on the text as it would become: "10" and then "1" would give 101, so "10" stays.
    if (m_active == ClassicField::discount && numberOf(*next) > kMaxDiscount) {
        return;
    }
    textOf(m_active) = *next;
    emit changed();
}

void ClassicKeypad::select(ClassicField field) {
    m_active = field;
    m_lastSelected = field;
    emit changed();
}

// Moves through select(), so m_lastSelected follows too.
ClassicField ClassicKeypad::selectNextForMesaZero() {
    ClassicField next = ClassicField::quantity;
    switch (m_active) {
        case ClassicField::quantity:
            next = ClassicField::value;
            break;
        case ClassicField::value:
            next = ClassicField::discount;
            break;
        case ClassicField::discount:
        case ClassicField::reference:
            next = ClassicField::quantity;
            break;
    }
    select(next);
    return next;
}

// Leaves m_lastSelected alone, which lets a second call go back: quantity, value, quantity. After
// select(value) both are value and the field stays.
ClassicField ClassicKeypad::multiplyTarget() {
    if (value(ClassicField::quantity).isEmpty()) {
        textOf(ClassicField::quantity) = QStringLiteral("1");
    }
    m_active = m_active == ClassicField::value ? m_lastSelected : ClassicField::value;
    emit changed();
    return m_active;
}

void ClassicKeypad::setReference(const QString& text) {
    textOf(ClassicField::reference) = text;
    emit changed();
}

void ClassicKeypad::clear() {
    for (QString& text : m_texts) {
        text.clear();
    }
    emit changed();
}

QString ClassicKeypad::formatDecimal(const QString& text) {
    if (!text.contains(kComma)) {
        return text;
    }
    QStringList pieces = text.split(kComma);
    const QString integer = pieces.takeFirst();
    return (integer.isEmpty() ? QStringLiteral("0") : integer) + kComma +
           pieces.join(QString()).left(kDecimals);
}
