#pragma once

#include "shell/speech_engine.h"

#include <QStringList>

#include <chrono>

// A speech engine in memory, for tests: lists the voices it is given, records
// every request in order, and can be told to fail or to take time (on the
// process clock) to list, to take a language's voice and to speak. A
// language's voice is the first of its voices as the reading-voice list
// orders them.
class MemorySpeechEngine final : public SpeechEngine {
  public:
    QList<SpeechVoice> voiceList;
    bool failVoices = false;
    bool failSpeak = false;
    // Voices whose speech the sound output refuses.
    QStringList refusedVoices;
    std::chrono::milliseconds latency{0};
    // How long taking a language's voice takes.
    std::chrono::milliseconds languageLatency{0};
    // "voices", "language pt-PT", "voice Joana/pt-PT", "speak ...", "stop",
    // "await on", "volume 1".
    QStringList calls;
    // The voice of every speak request, in order.
    QStringList spokenBy;

    QCoro::Task<QList<SpeechVoice>> voices() override;
    QCoro::Task<SpeechVoice> setLanguage(QString speechTag) override;
    QCoro::Task<> setVoice(SpeechVoice voice) override;
    QCoro::Task<> speak(QString text) override;
    void stop() override;
    void setAwaitSpeakCompletion(bool on) override;
    void setVolume(double volume) override;

  private:
    bool m_awaitCompletion = false;
    QString m_voice;
};
