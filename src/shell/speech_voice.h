#pragma once

#include <QString>

// One voice as the text-to-speech engine reports it: its name and its locale
// ("pt_PT", "en-US"), untouched; either may be blank.
struct SpeechVoice {
    QString name;
    QString locale;

    bool operator==(const SpeechVoice&) const = default;
};
