#include "shell/qt_speech_engine.h"

#include "foundation/clock.h"
#include "shell/voice_matcher.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTextToSpeech>
#include <QTimer>

#include <coroutine>
#include <map>

namespace {

// An engine that has not started to speak by then never will.
constexpr int kStartTimeoutMs = 10000;
// How long an engine in error may take to say why.
constexpr int kSettleMs = 250;
constexpr int kRefusalSettleMs = 500;

QString engineFailure(const QString& detail) {
    return detail.isEmpty() ? QStringLiteral("O motor de voz falhou.")
                            : QStringLiteral("O motor de voz falhou: %1").arg(detail);
}

// Waits for one utterance: from Ready through Speaking back to Ready. Every
// state change is seen as it happens, so a quick utterance is not missed; the
// waiting coroutine is resumed from the event loop, never from inside the
// engine's signal.
class UtteranceWait {
  public:
    struct Outcome {
        // Empty once spoken, else what went wrong.
        QString failure;
        bool refusedByOutput = false;
    };

    // renew is set when the utterance never got to speak.
    UtteranceWait(QTextToSpeech* speech, bool& renew) : m_speech(speech) {
        m_stateConnection = QObject::connect(
            speech, &QTextToSpeech::stateChanged, &m_context, [this](QTextToSpeech::State state) {
                if (state == QTextToSpeech::Speaking || state == QTextToSpeech::Paused) {
                    m_started = true;
                    m_startTimer.stop();
                } else if (state == QTextToSpeech::Error) {
                    // The engine tells why only once it is back to Ready.
                    m_errored = true;
                    m_settleTimer.start();
                } else if (state == QTextToSpeech::Ready && m_errored) {
                    finishAfterError();
                } else if (state == QTextToSpeech::Ready && m_started) {
                    finish(QTextToSpeech::ErrorReason::NoError, {});
                }
            });
        m_settleTimer.setSingleShot(true);
        m_settleTimer.setInterval(kSettleMs);
        QObject::connect(&m_settleTimer, &QTimer::timeout, &m_context,
                         [this] { finishAfterError(); });
        m_errorConnection =
            QObject::connect(speech, &QTextToSpeech::errorOccurred, &m_context,
                             [this](QTextToSpeech::ErrorReason reason, const QString& detail) {
                                 finish(reason, detail);
                             });
        m_startTimer.setSingleShot(true);
        m_startTimer.setInterval(kStartTimeoutMs);
        QObject::connect(&m_startTimer, &QTimer::timeout, &m_context, [this, &renew] {
            renew = true;
            finish(QTextToSpeech::ErrorReason::Initialization,
                   QStringLiteral("não começou a falar"));
        });
        m_startTimer.start();
    }
    ~UtteranceWait() {
        QObject::disconnect(m_stateConnection);
        QObject::disconnect(m_errorConnection);
    }
    UtteranceWait(const UtteranceWait&) = delete;
    UtteranceWait& operator=(const UtteranceWait&) = delete;

    auto finished() {
        struct Awaiter {
            UtteranceWait& wait;
            bool await_ready() const noexcept { return wait.m_done; }
            void await_suspend(std::coroutine_handle<> waiter) noexcept { wait.m_waiter = waiter; }
            Outcome await_resume() const { return wait.m_outcome; }
        };
        return Awaiter{*this};
    }

  private:
    void finishAfterError() {
        // An error without a reason is still an error.
        const QTextToSpeech::ErrorReason reason =
            m_speech ? m_speech->errorReason() : QTextToSpeech::ErrorReason::NoError;
        finish(reason == QTextToSpeech::ErrorReason::NoError ? QTextToSpeech::ErrorReason::Input
                                                             : reason,
               m_speech ? m_speech->errorString() : QString());
    }

    void finish(QTextToSpeech::ErrorReason reason, const QString& detail) {
        if (m_done) {
            return;
        }
        m_done = true;
        if (reason != QTextToSpeech::ErrorReason::NoError) {
            m_outcome.failure = engineFailure(detail);
            m_outcome.refusedByOutput = reason == QTextToSpeech::ErrorReason::Playback;
        }
        m_startTimer.stop();
        m_settleTimer.stop();
        QObject::disconnect(m_stateConnection);
        QObject::disconnect(m_errorConnection);
        if (const auto waiter = std::exchange(m_waiter, {})) {
            QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
        }
    }

    QPointer<QTextToSpeech> m_speech;
    // Receives the engine's signals for as long as the wait lives.
    QObject m_context;
    QMetaObject::Connection m_stateConnection;
    QMetaObject::Connection m_errorConnection;
    QTimer m_startTimer;
    QTimer m_settleTimer;
    bool m_started = false;
    bool m_errored = false;
    bool m_done = false;
    Outcome m_outcome;
    std::coroutine_handle<> m_waiter;
};

bool idle(const QTextToSpeech& speech) {
    return speech.state() == QTextToSpeech::Ready || speech.state() == QTextToSpeech::Error;
}

bool unusable(const QTextToSpeech& speech) {
    return speech.engine().isEmpty() ||
           (speech.state() == QTextToSpeech::Error &&
            speech.errorReason() == QTextToSpeech::ErrorReason::Initialization);
}

// One toolkit object per engine for the whole process. Qt 6.4's flite engine
// shares one synthesiser between its instances and tears it down with the
// first instance destroyed, so the next utterance of any other instance
// crashes.
struct ToolkitEngine {
    QString name;
    QPointer<QTextToSpeech> speech;
    // Set when an utterance never got to speak (no sound server when the
    // engine started, or one that stopped answering): the next use makes a
    // new object.
    bool renew = false;
    // Its voices, listed once per object: the toolkit walks every language.
    std::optional<QList<SpeechVoice>> voices;
};

// The engine's object, a new one when the last could not speak; but only
// once it is idle: one deleted while it still works has crashed the toolkit.
std::map<QString, ToolkitEngine>& toolkitEngines() {
    static std::map<QString, ToolkitEngine> engines;
    return engines;
}

ToolkitEngine& toolkitEngine(const QString& name) {
    ToolkitEngine& engine = toolkitEngines()[name];
    engine.name = name;
    if (engine.speech && (engine.renew || unusable(*engine.speech)) && idle(*engine.speech)) {
        delete engine.speech;
        engine.voices.reset();
    }
    if (!engine.speech) {
        engine.renew = false;
        engine.speech = new QTextToSpeech(name, QCoreApplication::instance());
    }
    return engine;
}

// Every engine that can speak, in the toolkit's order. An engine that could
// not start fails this try (the next one makes a new object).
QList<ToolkitEngine*> usableEngines() {
    QList<ToolkitEngine*> usable;
    QString why;
    for (const QString& name : QTextToSpeech::availableEngines()) {
        ToolkitEngine& engine = toolkitEngine(name);
        if (unusable(*engine.speech)) {
            why = why.isEmpty() ? engine.speech->errorString() : why;
        } else {
            usable.append(&engine);
        }
    }
    if (usable.isEmpty()) {
        throw SpeechEngineError(engineFailure(why));
    }
    return usable;
}

const QList<SpeechVoice>& voicesOf(ToolkitEngine& engine) {
    if (!engine.voices) {
        // The toolkit lists the voices of the current language only: walk
        // every language, then put the object back as it was.
        QTextToSpeech& speech = *engine.speech;
        const QLocale locale = speech.locale();
        const QVoice voice = speech.voice();
        QList<SpeechVoice> voices;
        for (const QLocale& language : speech.availableLocales()) {
            speech.setLocale(language);
            for (const QVoice& each : speech.availableVoices()) {
                voices.append({each.name(), each.locale().name()});
            }
        }
        speech.setLocale(locale);
        speech.setVoice(voice);
        engine.voices = std::move(voices);
    }
    return *engine.voices;
}

// Takes the object's voice of that name and locale; false when it has none.
bool takeVoice(QTextToSpeech& speech, const SpeechVoice& voice) {
    const QLocale locale(voice.locale);
    if (speech.locale() != locale) {
        speech.setLocale(locale);
    }
    for (const QVoice& each : speech.availableVoices()) {
        if (each.name() == voice.name) {
            speech.setVoice(each);
            return true;
        }
    }
    return false;
}

SpeechVoice voiceOf(const QTextToSpeech& speech) {
    return {speech.voice().name(), speech.voice().locale().name()};
}

// The engine that speaks next: the one named, else the first that can speak,
// which is then named.
ToolkitEngine& speaker(QString& name) {
    const QList<ToolkitEngine*> usable = usableEngines();
    for (ToolkitEngine* engine : usable) {
        if (engine->name == name) {
            return *engine;
        }
    }
    name = usable.first()->name;
    return *usable.first();
}

}  // namespace

QtSpeechEngine::~QtSpeechEngine() {
    stop();
}

bool QtSpeechEngine::isAvailable() {
    return !QTextToSpeech::availableEngines().isEmpty();
}

QCoro::Task<QList<SpeechVoice>> QtSpeechEngine::voices() {
    QList<SpeechVoice> voices;
    for (ToolkitEngine* engine : usableEngines()) {
        voices += voicesOf(*engine);
    }
    co_return voices;
}

SpeechVoice QtSpeechEngine::setLanguage(const QString& speechTag) {
    ToolkitEngine* best = nullptr;
    VoiceOption bestVoice;
    VoiceMatcher::Fit bestFit = VoiceMatcher::Fit::none;
    for (ToolkitEngine* engine : usableEngines()) {
        const QList<VoiceOption> own = VoiceMatcher::listed(voicesOf(*engine), speechTag);
        const VoiceMatcher::Fit fit = own.isEmpty()
                                          ? VoiceMatcher::Fit::none
                                          : VoiceMatcher::fit(own.first().locale, speechTag);
        if (fit > bestFit) {
            best = engine;
            bestVoice = own.first();
            bestFit = fit;
        }
    }
    if (!best) {
        throw SpeechLanguageMissing(QStringLiteral("Nenhuma voz de %1.").arg(speechTag));
    }
    m_engine = best->name;
    QTextToSpeech& speech = *best->speech;
    // The engine's own voice of that locale, unless it speaks another language.
    speech.setLocale(QLocale(bestVoice.locale));
    m_voice = voiceOf(speech);
    if (m_voice.name.isEmpty() ||
        VoiceMatcher::fit(m_voice.locale, speechTag) == VoiceMatcher::Fit::none) {
        takeVoice(speech, {bestVoice.name, bestVoice.locale});
        m_voice = voiceOf(speech);
    }
    return m_voice;
}

void QtSpeechEngine::setVoice(const SpeechVoice& voice) {
    const QString locale = VoiceMatcher::comparisonForm(voice.locale);
    for (ToolkitEngine* engine : usableEngines()) {
        for (const SpeechVoice& own : voicesOf(*engine)) {
            if (own.name == voice.name && VoiceMatcher::comparisonForm(own.locale) == locale &&
                takeVoice(*engine->speech, own)) {
                m_engine = engine->name;
                m_voice = own;
                return;
            }
        }
    }
}

QCoro::Task<> QtSpeechEngine::speak(QString text) {
    ToolkitEngine& toolkit = speaker(m_engine);
    QTextToSpeech* engine = toolkit.speech;
    // The object is shared: another instance, or a new object, may hold
    // another voice.
    if (!m_voice.name.isEmpty() && voiceOf(*engine) != m_voice) {
        takeVoice(*engine, m_voice);
    }
    if (m_volume) {
        engine->setVolume(*m_volume);
    }
    if (!m_awaitCompletion) {
        engine->say(text);
        co_return;
    }
    UtteranceWait spoken(engine, toolkit.renew);
    engine->say(text);
    const UtteranceWait::Outcome outcome = co_await spoken.finished();
    if (outcome.refusedByOutput) {
        // The toolkit's sound output is still being torn down after a refusal;
        // the next utterance waits until it has settled, or the toolkit crashes.
        co_await delay(std::chrono::milliseconds(kRefusalSettleMs));
        throw SpeechPlaybackError(outcome.failure);
    }
    if (!outcome.failure.isEmpty()) {
        throw SpeechEngineError(outcome.failure);
    }
}

void QtSpeechEngine::stop() {
    const auto found = toolkitEngines().find(m_engine);
    if (found != toolkitEngines().end() && found->second.speech) {
        found->second.speech->stop();
    }
}

void QtSpeechEngine::setVolume(double volume) {
    m_volume = volume;
}
