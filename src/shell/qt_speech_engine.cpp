#include "shell/qt_speech_engine.h"

#include "foundation/clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTextToSpeech>
#include <QTimer>

#include <coroutine>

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

// Set when an utterance never got to speak (no sound server when the engine
// started, or one that stopped answering): the next try makes a new engine.
bool s_renewSpeech = false;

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

    explicit UtteranceWait(QTextToSpeech* speech) : m_speech(speech) {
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
        QObject::connect(&m_startTimer, &QTimer::timeout, &m_context, [this] {
            s_renewSpeech = true;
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

// One toolkit engine for the whole process. Qt 6.4's flite engine shares one
// synthesiser between its instances and tears it down with the first instance
// destroyed, so the next utterance of any other instance crashes. An engine
// that never got to speak is replaced, but only once it is idle: one deleted
// while it still works has crashed the toolkit.
QTextToSpeech* processSpeech() {
    static QPointer<QTextToSpeech> speech;
    const bool broken =
        speech && (s_renewSpeech || speech->engine().isEmpty() ||
                   (speech->state() == QTextToSpeech::Error &&
                    speech->errorReason() == QTextToSpeech::ErrorReason::Initialization));
    if (broken && idle(*speech)) {
        delete speech;
    }
    if (!speech) {
        s_renewSpeech = false;
        speech = new QTextToSpeech(QCoreApplication::instance());
    }
    return speech;
}

}  // namespace

QtSpeechEngine::QtSpeechEngine() : m_speech(processSpeech()) {}

QTextToSpeech* QtSpeechEngine::speech() {
    m_speech = processSpeech();
    return m_speech;
}

QtSpeechEngine::~QtSpeechEngine() {
    stop();
}

bool QtSpeechEngine::isAvailable() {
    return !QTextToSpeech::availableEngines().isEmpty();
}

// An engine that could not start fails this try (the next one makes a new
// engine); a failed utterance does not keep the next one from trying.
void QtSpeechEngine::checkUsable() const {
    if (!m_speech || m_speech->engine().isEmpty() ||
        (m_speech->state() == QTextToSpeech::Error &&
         m_speech->errorReason() == QTextToSpeech::ErrorReason::Initialization)) {
        throw SpeechEngineError(engineFailure(m_speech ? m_speech->errorString() : QString()));
    }
}

QCoro::Task<QList<SpeechVoice>> QtSpeechEngine::voices() {
    speech();
    checkUsable();
    // The toolkit lists the voices of the current language only: walk every
    // language, then put the engine back as it was.
    const QLocale locale = m_speech->locale();
    const QVoice voice = m_speech->voice();
    QList<SpeechVoice> voices;
    for (const QLocale& language : m_speech->availableLocales()) {
        m_speech->setLocale(language);
        for (const QVoice& each : m_speech->availableVoices()) {
            voices.append({each.name(), each.locale().name()});
        }
    }
    m_speech->setLocale(locale);
    m_speech->setVoice(voice);
    co_return voices;
}

void QtSpeechEngine::setLanguage(const QString& speechTag) {
    speech();
    checkUsable();
    m_speech->setLocale(QLocale(speechTag));
}

void QtSpeechEngine::setVoice(const SpeechVoice& voice) {
    speech();
    checkUsable();
    const QLocale locale(voice.locale);
    if (m_speech->locale() != locale) {
        m_speech->setLocale(locale);
    }
    for (const QVoice& each : m_speech->availableVoices()) {
        if (each.name() == voice.name) {
            m_speech->setVoice(each);
            return;
        }
    }
}

QCoro::Task<> QtSpeechEngine::speak(QString text) {
    QTextToSpeech* engine = speech();
    checkUsable();
    if (!m_awaitCompletion) {
        engine->say(text);
        co_return;
    }
    UtteranceWait spoken(engine);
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
    if (m_speech) {
        m_speech->stop();
    }
}

void QtSpeechEngine::setVolume(double volume) {
    speech();
    checkUsable();
    m_speech->setVolume(volume);
}
