#pragma once

#include "i18n/pos_locale_tag.h"

#include <QList>
#include <QString>

#include <optional>

// What the frame takes from the configured language and the device's
// preferred locales: the locale every screen reads and the text direction.
struct FrameLocaleSettings {
    // The locale handed to the toolkit; none while the interface follows the device.
    std::optional<PosLocaleTag> locale;
    // The locale the frame resolved to (a catalogue entry's toolkit locale).
    PosLocaleTag resolved;
    bool rightToLeft = false;
};

class FrameLocaleResolver {
  public:
    static FrameLocaleSettings resolve(const std::optional<QString>& configuredCode,
                                       const QList<PosLocaleTag>& deviceLocales);
    // The device's preferred locales, first the primary one.
    static QList<PosLocaleTag> deviceLocales();
};
