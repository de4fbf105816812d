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
    // How a voice's locale fits a speech code, from worst to best.
    enum class Fit {
        // Another language.
        none,
        // The language in another region, or without one: "pt-BR", "pt" for "pt-PT".
        language,
        // The code itself, or it with a variant: "pt_PT", "pt-PT-x-lisboa" for "pt-PT".
        region,
    };

    static Fit fit(const QString& locale, const QString& speechCode);
    static QList<VoiceOption> listed(const QList<SpeechVoice>& voices, const QString& speechCode);

    // "PT_pt " gives "pt-pt".
    static QString comparisonForm(const QString& locale);
};
