/*
 * Keeps preferences in memory as QVariants, without any file. Each getter returns a value only if
 * it was stored under the same type, and nothing otherwise. The failReads and failWrites switches
 * make operations raise StorageError, which lets callers meet a failing store.
 */
#include "platform/memory_preference_store.h"

void MemoryPreferenceStore::checkRead() const {
    if (failReads) {
        throw StorageError(QStringLiteral("Não foi possível ler as preferências."));
    }
}

// Called before m_values is touched, so a write that fails leaves the earlier value in place.
void MemoryPreferenceStore::checkWrite() const {
    if (failWrites) {
        throw StorageError(QStringLiteral("Não foi possível gravar as preferências."));
    }
}

std::optional<QString> MemoryPreferenceStore::getString(const QString& key) {
    checkRead();
    const auto it = m_values.constFind(key);
    // No conversion takes place: a key set with setBool() reads as nullopt here, not as "true".
    if (it == m_values.cend() || it->typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return it->toString();
}

std::optional<bool> MemoryPreferenceStore::getBool(const QString& key) {
    checkRead();
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || it->typeId() != QMetaType::Bool) {
        return std::nullopt;
    }
    return it->toBool();
}

std::optional<qint64> MemoryPreferenceStore::getInt(const QString& key) {
    checkRead();
    const auto it = m_values.constFind(key);
    // LongLong is the type that setInt() stores; a QVariant holding a plain int would count as
    // absent.
    if (it == m_values.cend() || it->typeId() != QMetaType::LongLong) {
        return std::nullopt;
    }
    return it->toLongLong();
}

std::optional<QStringList> MemoryPreferenceStore::getStringList(const QString& key) {
    checkRead();
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || it->typeId() != QMetaType::QStringList) {
        return std::nullopt;
    }
    return it->toStringList();
}

void MemoryPreferenceStore::setString(const QString& key, const QString& value) {
    checkWrite();
    // Replaces whatever the key held, even a value of another type. After setInt() and then
    // setString() on one key, getInt() finds nothing.
    m_values.insert(key, value);
}

void MemoryPreferenceStore::setBool(const QString& key, bool value) {
    checkWrite();
    m_values.insert(key, value);
}

void MemoryPreferenceStore::setInt(const QString& key, qint64 value) {
    checkWrite();
    // Naming qint64 fixes the stored type to the one getInt() tests for.
    m_values.insert(key, QVariant::fromValue<qint64>(value));
}

void MemoryPreferenceStore::setStringList(const QString& key, const QStringList& value) {
    checkWrite();
    m_values.insert(key, value);
}

void MemoryPreferenceStore::remove(const QString& key) {
    checkWrite();
    // Removing an unknown key changes nothing and raises no error.
    m_values.remove(key);
}

bool MemoryPreferenceStore::contains(const QString& key) {
    checkRead();
    // Looks at the key alone, whatever the type: it can be true while a getter of another type
    // returns nullopt.
    return m_values.contains(key);
}
