/*
 * Composes the text of each error kind when asked, by putting a fixed prefix before the stored
 * message; what() hands the same text on as UTF-8.
 */
#include "foundation/pos_exception.h"

PosException::PosException(QString message) : m_message(std::move(message)) {}

const char* PosException::what() const noexcept {
    // The bytes are kept in a member because the returned pointer must outlive this call; the next
    // what() on the same object replaces them.
    m_what = userText().toUtf8();
    return m_what.constData();
}

QString FormatException::userText() const {
    return message().isEmpty() ? QStringLiteral("FormatException")
                               : QStringLiteral("FormatException: ") + message();
}

QString StateError::userText() const {
    return QStringLiteral("Bad state: ") + message();
}

ArgumentError::ArgumentError(QString message, QString name)
    : PosException(std::move(message)), m_name(std::move(name)) {}

QString ArgumentError::userText() const {
    QString text = QStringLiteral("Invalid argument(s)");
    // Either part may be missing: name qty and message too big give "Invalid argument(s) (qty):
    // too big".
    if (!m_name.isEmpty()) {
        text += QStringLiteral(" (") + m_name + QLatin1Char(')');
    }
    if (!message().isEmpty()) {
        text += QStringLiteral(": ") + message();
    }
    return text;
}

QString PlainException::userText() const {
    return QStringLiteral("Exception: ") + message();
}

QString userTextOf(const std::exception& error) {
    if (const auto* pos = dynamic_cast<const PosException*>(&error)) {
        return pos->userText();
    }
    return QStringLiteral("Exception: ") + QString::fromUtf8(error.what());
}
