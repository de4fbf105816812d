/*
 * Keeps preferences in an INI file through QSettings, with booleans and integers stored as text.
 * Getters go through read(), which turns an absent key into nullopt, and then parse what they got;
 * setters go through write(), which reaches the disk before it reports. Every key passes through
 * flatKey(), so an entry is found again under the name it was saved with. checkStatus() turns
 * QSettings errors into StorageError.
 */
#include "platform/settings_preference_store.h"

#include <QCoreApplication>

namespace {

// QSettings treats "/" and "\" in keys as groups; the stored keys are flat
// names with dots, so they are kept in the general section as they are.
QString flatKey(const QString& key) {
    QString flat = key;
    // "a/b" becomes "a_b", so those two keys name the same entry.
    flat.replace(u'\\', u'_').replace(u'/', u'_');
    return flat;
}

}  // namespace

// The organization and application names are read once, here, so they must be set before the store
// is built.
SettingsPreferenceStore::SettingsPreferenceStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QCoreApplication::organizationName(),
                                             QCoreApplication::applicationName())) {}

SettingsPreferenceStore::SettingsPreferenceStore(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

void SettingsPreferenceStore::checkStatus(const char* operation) {
    // QSettings reports the first error it met, so a failed save can make later reads raise as
    // well.
    switch (m_settings->status()) {
        case QSettings::NoError:
            return;
        case QSettings::AccessError:
            throw StorageError(
                QStringLiteral("Não foi possível %1 as preferências (sem acesso a %2).")
                    .arg(QString::fromLatin1(operation), m_settings->fileName()));
        case QSettings::FormatError:
            throw StorageError(
                QStringLiteral("Não foi possível %1 as preferências (ficheiro %2 ilegível).")
                    .arg(QString::fromLatin1(operation), m_settings->fileName()));
    }
}

std::optional<QVariant> SettingsPreferenceStore::read(const QString& key) {
    // Checked before the lookup: with an unreadable file contains() would just answer false, and
    // the failure would pass for a missing key.
    checkStatus("ler");
    const QString flat = flatKey(key);
    if (!m_settings->contains(flat)) {
        return std::nullopt;
    }
    return m_settings->value(flat);
}

void SettingsPreferenceStore::write(const QString& key, const QVariant& value) {
    m_settings->setValue(flatKey(key), value);
    // setValue() only changes memory; without the sync a failed save would not show in the status
    // checked next.
    m_settings->sync();
    checkStatus("gravar");
}

std::optional<QString> SettingsPreferenceStore::getString(const QString& key) {
    const auto value = read(key);
    return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

std::optional<bool> SettingsPreferenceStore::getBool(const QString& key) {
    const auto value = read(key);
    if (!value) {
        return std::nullopt;
    }
    // " TRUE " and "1" read as true and "0" as false; other text, such as "yes", reads as nullopt,
    // like a missing key.
    const QString text = value->toString().trimmed().toLower();
    if (text == u"true" || text == u"1") {
        return true;
    }
    if (text == u"false" || text == u"0") {
        return false;
    }
    return std::nullopt;
}

std::optional<qint64> SettingsPreferenceStore::getInt(const QString& key) {
    const auto value = read(key);
    if (!value) {
        return std::nullopt;
    }
    bool ok = false;
    // " 42 " gives 42; "4.5" or a number too large for 64 bits clears ok and gives nullopt instead
    // of a misleading 0.
    const qint64 number = value->toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// The INI file holds a list as comma-separated, quoted texts; a single text
// stored under the key reads as a list of that one text.
std::optional<QStringList> SettingsPreferenceStore::getStringList(const QString& key) {
    const auto value = read(key);
    return value ? std::optional<QStringList>(value->toStringList()) : std::nullopt;
}

void SettingsPreferenceStore::setString(const QString& key, const QString& value) {
    write(key, value);
}

void SettingsPreferenceStore::setBool(const QString& key, bool value) {
    write(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void SettingsPreferenceStore::setInt(const QString& key, qint64 value) {
    write(key, QString::number(value));
}

void SettingsPreferenceStore::setStringList(const QString& key, const QStringList& value) {
    write(key, value);
}

void SettingsPreferenceStore::remove(const QString& key) {
    m_settings->remove(flatKey(key));
    m_settings->sync();
    checkStatus("gravar");
}

bool SettingsPreferenceStore::contains(const QString& key) {
    checkStatus("ler");
    return m_settings->contains(flatKey(key));
}
