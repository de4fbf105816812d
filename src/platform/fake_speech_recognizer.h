#pragma once

#include "platform/speech_recognizer.h"

#include <QList>

// A recogniser for tests: it answers initialise as told, records every
// listening session, and hands the test's results to the current handler.
class FakeSpeechRecognizer final : public SpeechRecognizer {
  public:
    explicit FakeSpeechRecognizer(bool available = true) : m_available(available) {}

    QCoro::Task<bool> initialize(QString locale) override;
    const QList<QString>& initializedWith() const { return m_initialized; }
    bool isListening() const override { return m_listening; }
    QCoro::Task<> listen(SpeechListenOptions options, ResultHandler onResult) override;
    QCoro::Task<> stop() override;

    // Delivers a result to the session's handler; a final one ends the session.
    void deliver(const SpeechResult& result);
    const QList<SpeechListenOptions>& sessions() const { return m_sessions; }
    int stops() const { return m_stops; }

  private:
    bool m_available;
    bool m_listening = false;
    ResultHandler m_handler;
    QList<SpeechListenOptions> m_sessions;
    QList<QString> m_initialized;
    int m_stops = 0;
};
