#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

// What a listening session asks of the recogniser. Only partial results and
// the locale have a counterpart on the desktop: the short-answer mode,
// on-device, error and punctuation switches, haptics and the platform limits
// do not.
struct SpeechListenOptions {
    bool partialResults = true;
    QString locale;
};

// One recognition result: every word heard so far as one text, and whether
// it is the last of its session.
struct SpeechResult {
    QString words;
    bool final = false;
};

// Speech to text from the microphone. One instance serves the process;
// results reach the handler on the thread that called listen().
class SpeechRecognizer {
  public:
    using ResultHandler = std::function<void(const SpeechResult&)>;

    virtual ~SpeechRecognizer() = default;

    // Whether recognition can run here in that language (a BCP 47 tag:
    // "pt-PT", "en-US"): a microphone path and a model of the language.
    virtual QCoro::Task<bool> initialize(QString locale) = 0;
    virtual bool isListening() const = 0;
    // Starts a session; a locale without a model starts none.
    virtual QCoro::Task<> listen(SpeechListenOptions options, ResultHandler onResult) = 0;
    // Ends the session: its final result follows, or the last partial one
    // as final when none comes within two seconds.
    virtual QCoro::Task<> stop() = 0;

    // The process's recogniser; a test installs its own with setInstance.
    static SpeechRecognizer& instance();
    static void setInstance(SpeechRecognizer* recognizer);
};
