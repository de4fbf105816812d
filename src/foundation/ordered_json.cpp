/*
 * Builds compact UTF-8 JSON from the inside out. Each insert encodes its value at once and appends
 * the key with the finished bytes to m_members, so toJson has only to escape the keys and join the
 * pieces. A nested object is thus a snapshot: inserting into it later does not change the outer
 * text. No insert looks for an earlier member of the same name, so a key given twice is written
 * twice.
 */
#include "foundation/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

QByteArray encodeJsonString(const QString& text) {
    QByteArray out;
    out.reserve(text.size() + 2);
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        // Plain char may be signed, in which case a UTF-8 byte such as 0xC3 would be negative and
        // pass the control character test below.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (u < 0x20) {
                    out += "\\u00";
                    // Pads to two digits because the escape takes exactly four: byte 0x01 ends in
                    // 0001 and byte 0x1f in 001f.
                    out += QByteArray::number(u, 16).rightJustified(2, '0');
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

QByteArray encodeJsonValue(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            return QByteArrayLiteral("null");
        case QJsonValue::Bool:
            return value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
        case QJsonValue::Double: {
            const double number = value.toDouble();
            // JSON has no spelling for NaN or infinity.
            if (!std::isfinite(number)) {
                return QByteArrayLiteral("null");
            }
            // Whole numbers below 9.0e15 stay under 2^53, where a double holds integers exactly,
            // so 5.0 is written as 5.
            if (std::trunc(number) == number && std::fabs(number) < 9.0e15) {
                return QByteArray::number(qint64(number));
            }
            // Seventeen significant digits are enough to read the same double back; 0.1 comes out
            // as 0.10000000000000001.
            return QByteArray::number(number, 'g', 17);
        }
        case QJsonValue::String:
            return encodeJsonString(value.toString());
        case QJsonValue::Array:
            // Qt formats what is inside, so the number rules above do not reach the elements of an
            // array or the members of an object.
            return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
        case QJsonValue::Object:
            return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    }
    return QByteArrayLiteral("null");
}

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const QJsonValue& value) {
    m_members.append({key, encodeJsonValue(value)});
    return *this;
}

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const OrderedJsonObject& value) {
    m_members.append({key, value.toJson()});
    return *this;
}

OrderedJsonObject& OrderedJsonObject::insert(const QString& key,
                                             const QList<OrderedJsonObject>& values) {
    QByteArray encoded = "[";
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0) {
            encoded += ',';
        }
        encoded += values.at(i).toJson();
    }
    encoded += ']';
    m_members.append({key, encoded});
    return *this;
}

QList<QString> OrderedJsonObject::keys() const {
    QList<QString> result;
    for (const auto& member : m_members) {
        result.append(member.first);
    }
    return result;
}

QByteArray OrderedJsonObject::toJson() const {
    QByteArray out = "{";
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += encodeJsonString(m_members.at(i).first);
        out += ':';
        out += m_members.at(i).second;
    }
    out += '}';
    return out;
}
