#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The process-wide configured interface language. None means the interface
// follows the device; once set it is always the code of a catalogue entry. The
// application frame listens to it and PosText::of reads it.
class PosLocaleController : public QObject {
    Q_OBJECT

  public:
    static PosLocaleController& instance();

    static std::optional<QString> configuredCode();

    // Back to following the device.
    static void followDevice();
    // Configures the catalogue entry of a code; a blank or unknown code configures
    // "pt-PT". Setting the code already held changes nothing.
    static void useConfiguredCode(const std::optional<QString>& code);

  signals:
    void configuredCodeChanged();

  private:
    PosLocaleController() = default;

    void setConfiguredCode(std::optional<QString> code);

    std::optional<QString> m_configuredCode;
};
