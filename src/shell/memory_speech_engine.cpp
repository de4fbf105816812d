/*
 * Answers speech requests from its public fields and logs each one in calls before any delay or
 * failure, so a failed request still leaves its record. The voice chosen last is kept in m_voice,
 * which speak() notes in spokenBy and checks against the refused voices.
 */
#include "shell/memory_speech_engine.h"

#include "foundation/clock.h"
#include "shell/voice_matcher.h"

QCoro::Task<QList<SpeechVoice>> MemorySpeechEngine::voices() {
    calls << QStringLiteral("voices");
    if (latency.count() > 0) {
        co_await delay(latency);
    }
    if (failVoices) {
        throw SpeechEngineError(QStringLiteral("O motor de voz falhou."));
    }
    // A copy: QCoro moves from whatever lvalue is co_returned.
    co_return QList<SpeechVoice>(voiceList);
}

QCoro::Task<SpeechVoice> MemorySpeechEngine::setLanguage(QString speechTag) {
    calls << QStringLiteral("language ") + speechTag;
    if (languageLatency.count() > 0) {
        co_await delay(languageLatency);
    }
    const QList<VoiceOption> own = VoiceMatcher::listed(voiceList, speechTag);
    // Throws before m_voice is assigned, so the earlier voice stays in force.
    if (own.isEmpty()) {
        throw SpeechLanguageMissing(QStringLiteral("Nenhuma voz de %1.").arg(speechTag));
    }
    m_voice = own.first().name;
    co_return SpeechVoice{own.first().name, own.first().locale};
}

QCoro::Task<> MemorySpeechEngine::setVoice(SpeechVoice voice) {
    calls << QStringLiteral("voice %1/%2").arg(voice.name, voice.locale);
    // Taken as given, without a check against voiceList.
    m_voice = voice.name;
    co_return;
}

QCoro::Task<> MemorySpeechEngine::speak(QString text) {
    calls << QStringLiteral("speak ") + text;
    spokenBy << m_voice;
    // The latency counts only while completion is awaited; otherwise speak() goes straight to the
    // failure checks. failSpeak comes first, so it wins over a refused voice.
    if (m_awaitCompletion && latency.count() > 0) {
        co_await delay(latency);
    }
    if (failSpeak) {
        throw SpeechEngineError(QStringLiteral("O motor de voz falhou."));
    }
    if (refusedVoices.contains(m_voice)) {
        throw SpeechPlaybackError(QStringLiteral("O motor de voz falhou: Audio streaming error."));
    }
}

void MemorySpeechEngine::stop() {
    calls << QStringLiteral("stop");
}

void MemorySpeechEngine::setAwaitSpeakCompletion(bool on) {
    m_awaitCompletion = on;
    calls << (on ? QStringLiteral("await on") : QStringLiteral("await off"));
}

void MemorySpeechEngine::setVolume(double volume) {
    calls << QStringLiteral("volume ") + QString::number(volume);
}
