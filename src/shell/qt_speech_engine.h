#pragma once

#include "shell/speech_engine.h"

#include <QString>

#include <optional>

// The toolkit's text-to-speech, over every engine it has (speech-dispatcher,
// flite on Linux): the voices of all of them, and for a language the engine
// with a voice of its own region, else one with a voice of the language.
// Every instance drives the process's one toolkit object per engine: each
// speaks after setting its own language and voice. Those objects live in the
// speech thread (see SpeechThread): starting one and listing its voices takes
// seconds, which the interface thread only awaits.
class QtSpeechEngine final : public SpeechEngine {
  public:
    QtSpeechEngine() = default;
    ~QtSpeechEngine() override;

    // Whether the toolkit has any engine at all.
    static bool isAvailable();

    QCoro::Task<QList<SpeechVoice>> voices() override;
    QCoro::Task<SpeechVoice> setLanguage(QString speechTag) override;
    QCoro::Task<> setVoice(SpeechVoice voice) override;
    QCoro::Task<> speak(QString text) override;
    void stop() override;
    void setAwaitSpeakCompletion(bool on) override { m_awaitCompletion = on; }
    void setVolume(double volume) override;

  private:
    // The toolkit engine that speaks, and the voice it was given, as the
    // speech thread last reported them.
    QString m_engine;
    SpeechVoice m_voice;
    bool m_awaitCompletion = false;
    std::optional<double> m_volume;
};
