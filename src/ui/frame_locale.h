#pragma once

#include "i18n/pos_locale_tag.h"
#include "i18n/pos_text.h"

// The locale the application frame resolved for the whole window: the
// "screen's place" every view reads its texts from. Kept as a catalogue tag
// because QLocale would turn a bare "pt" into Brazilian Portuguese.
class FrameLocale {
  public:
    static const PosLocaleTag& tag();
    static void set(const PosLocaleTag& tag);

    // Texts by the screen's locale alone (sign-in, manual, privacy footer).
    static PosText placeText();
    // Texts by the screen's locale and the configured language (every other screen).
    static PosText text();
};
