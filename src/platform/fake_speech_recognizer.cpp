/*
 * Plays a speech recogniser from memory: calls are recorded and complete without waiting, and
 * results arrive only through deliver().
 */
#include "platform/fake_speech_recognizer.h"

QCoro::Task<bool> FakeSpeechRecognizer::initialize(QString locale) {
    m_initialized.append(std::move(locale));
    co_return m_available;
}

QCoro::Task<> FakeSpeechRecognizer::listen(SpeechListenOptions options, ResultHandler onResult) {
    m_sessions.append(std::move(options));
    m_handler = std::move(onResult);
    m_listening = true;
    co_return;
}

QCoro::Task<> FakeSpeechRecognizer::stop() {
    ++m_stops;
    m_listening = false;
    co_return;
}

void FakeSpeechRecognizer::deliver(const SpeechResult& result) {
    // Cleared before the handler runs, so that a handler receiving the final result already sees
    // isListening() as false.
    if (result.final) {
        m_listening = false;
    }
    if (m_handler) {
        m_handler(result);
    }
}
