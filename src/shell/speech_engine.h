#pragma once

#include "foundation/pos_exception.h"
#include "shell/speech_voice.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// The platform's text-to-speech engine, as the voice preview uses it. A
// failing engine raises SpeechEngineError; stop() never fails.
class SpeechEngine {
  public:
    virtual ~SpeechEngine() = default;

    // Every voice of every language the engine has.
    virtual QCoro::Task<QList<SpeechVoice>> voices() = 0;
    // Takes the voice that speaks a language (a speech tag: "pt-PT", "es-MX")
    // when none is chosen, one of its own region where there is one, and
    // gives it. Raises SpeechLanguageMissing when no voice speaks the
    // language: a sentence is never read by a voice of another language.
    virtual QCoro::Task<SpeechVoice> setLanguage(QString speechTag) = 0;
    // Takes the engine's voice of that name and locale; an unknown one keeps
    // the language's voice.
    virtual QCoro::Task<> setVoice(SpeechVoice voice) = 0;
    // With speak completion awaited, finishes once the text has been spoken
    // (or cut short by stop); otherwise once the engine has taken it.
    virtual QCoro::Task<> speak(QString text) = 0;
    virtual void stop() = 0;
    virtual void setAwaitSpeakCompletion(bool on) = 0;
    // 0.0 to 1.0.
    virtual void setVolume(double volume) = 0;
};

class SpeechEngineError : public PlainException {
  public:
    using PlainException::PlainException;
};

// The engine made the speech but the sound output refused it, at once; the
// engine is ready for the next utterance.
class SpeechPlaybackError : public SpeechEngineError {
  public:
    using SpeechEngineError::SpeechEngineError;
};

// The engine has no voice of the language asked for.
class SpeechLanguageMissing : public SpeechEngineError {
  public:
    using SpeechEngineError::SpeechEngineError;
};
