#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <utility>

// A JSON object that writes its members in insertion order. Stored records
// whose member order is part of their format are written with it;
// QJsonObject would sort the keys.
class OrderedJsonObject {
  public:
    OrderedJsonObject& insert(const QString& key, const QJsonValue& value);
    OrderedJsonObject& insert(const QString& key, const OrderedJsonObject& value);
    OrderedJsonObject& insert(const QString& key, const QList<OrderedJsonObject>& values);

    qsizetype size() const { return m_members.size(); }
    QList<QString> keys() const;

    // Compact UTF-8 JSON text.
    QByteArray toJson() const;

  private:
    QList<std::pair<QString, QByteArray>> m_members;  // key, encoded value
};

// Encodes one JSON value compactly (objects keep QJsonObject's own order).
QByteArray encodeJsonValue(const QJsonValue& value);
QByteArray encodeJsonString(const QString& text);
