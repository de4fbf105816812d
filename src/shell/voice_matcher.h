#pragma once

#include "shell/speech_voice.h"
#include "shell/voice_option.h"

#include <QList>
#include <QString>

// Which of the engine's voices fit a language: those of the speech code's own
// region when there are any, else every voice of its language; by name, in
// plain character-code order. Locales compare trimmed, "_" as "-", in any case.
class VoiceMatcher {
  public:
    static QList<VoiceOption> listed(const QList<SpeechVoice>& voices, const QString& speechCode);

    // "PT_pt " gives "pt-pt".
    static QString comparisonForm(const QString& locale);
};
