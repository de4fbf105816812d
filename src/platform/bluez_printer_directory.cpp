/*
 * Lists the devices paired with this machine by reading BlueZ's object tree. A request waits for
 * the whole tree, keeps the device interfaces, judges each one's properties separately, then
 * removes repeated addresses and sorts what is left. A device with unusable properties is left out
 * without an error, while a failure to read the tree reaches the caller as a
 * PrinterDirectoryError.
 */
#include "platform/bluez_printer_directory.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

const QString BluezPrinterDirectory::kService = BluezObjectManager::kService;

namespace {

const QString kDeviceInterface = QStringLiteral("org.bluez.Device1");

// The type is checked before conversion because QVariant would turn a number or a bool into text.
// A missing property and one of another type both come back as an empty string.
QString textProperty(const QVariantMap& properties, const QString& name) {
    const QVariant value = properties.value(name);
    return value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString();
}

std::optional<PairedPrinter> pairedDevice(const QVariantMap& properties) {
    // A missing "Paired" gives an invalid QVariant, whose type is not Bool, so the device counts
    // as not paired.
    const QVariant paired = properties.value(QStringLiteral("Paired"));
    if (paired.typeId() != QMetaType::Bool || !paired.toBool()) {
        return std::nullopt;
    }
    static const QRegularExpression macAddress(
        QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
    const QString address = textProperty(properties, QStringLiteral("Address"));
    // Six pairs of hex digits joined by colons pass, such as "00:1a:7D:da:71:13"; the same digits
    // joined by dashes do not.
    if (!macAddress.match(address).hasMatch()) {
        return std::nullopt;
    }
    QString name = textProperty(properties, QStringLiteral("Name"));
    if (name.isEmpty()) {
        name = textProperty(properties, QStringLiteral("Alias"));
    }
    if (name.isEmpty()) {
        name = address.toUpper();
    }
    return PairedPrinter{name, address.toUpper()};
}

QList<PairedPrinter> pairedDevices(const QList<BluezInterface>& interfaces) {
    QList<PairedPrinter> devices;
    QSet<QString> seen;
    for (const BluezInterface& interface : interfaces) {
        if (interface.name != kDeviceInterface) {
            continue;
        }
        if (const auto device = pairedDevice(interface.properties);
            device && !seen.contains(device->address)) {
            // Addresses are already in upper case here, so two spellings of one address meet in
            // the set. The first entry found is the one kept.
            seen.insert(device->address);
            devices.append(*device);
        }
    }
    std::sort(devices.begin(), devices.end(), [](const PairedPrinter& a, const PairedPrinter& b) {
        const int byName = a.name.compare(b.name, Qt::CaseInsensitive);
        // Names that differ only in case compare as equal, so "Printer" and "printer" are ordered
        // by address and the list does not depend on the order of BlueZ's answer.
        return byName != 0 ? byName < 0 : a.address < b.address;
    });
    return devices;
}

}  // namespace

BluezPrinterDirectory::BluezPrinterDirectory(QDBusConnection connection, QString service)
    : m_bluez(std::move(connection), std::move(service)) {}

QCoro::Task<QList<PairedPrinter>> BluezPrinterDirectory::pairedPrinters() {
    // Copied before the first wait: the task may outlive a temporary directory.
    const BluezObjectManager bluez = m_bluez;
    std::optional<QList<BluezInterface>> interfaces;
    try {
        interfaces = co_await bluez.interfaces();
    } catch (const BluezError& error) {
        throw PrinterDirectoryError(
            QStringLiteral("Não foi possível listar impressoras emparelhadas (%1).")
                .arg(error.message()));
    }
    // An absent BlueZ is an empty list, not an error.
    co_return interfaces ? pairedDevices(*interfaces) : QList<PairedPrinter>();
}
