#pragma once

#include "shell/speech_engine.h"

#include <QPointer>
#include <QTextToSpeech>

// The toolkit's text-to-speech (Qt TextToSpeech, flite on Linux). Every
// instance drives the one engine of the process: each speaks after setting its
// own language and voice.
class QtSpeechEngine final : public SpeechEngine {
  public:
    // The platform's default engine.
    QtSpeechEngine();
    ~QtSpeechEngine() override;

    // Whether the toolkit has any engine at all.
    static bool isAvailable();

    QCoro::Task<QList<SpeechVoice>> voices() override;
    void setLanguage(const QString& speechTag) override;
    void setVoice(const SpeechVoice& voice) override;
    QCoro::Task<> speak(QString text) override;
    void stop() override;
    void setAwaitSpeakCompletion(bool on) override { m_awaitCompletion = on; }
    void setVolume(double volume) override;

  private:
    // The process's engine, a new one when the last could not speak.
    QTextToSpeech* speech();
    void checkUsable() const;

    QPointer<QTextToSpeech> m_speech;
    bool m_awaitCompletion = false;
};
