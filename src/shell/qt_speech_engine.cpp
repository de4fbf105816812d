#include "shell/qt_speech_engine.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTextToSpeech>
#include <QTimer>

#include <coroutine>

namespace {

// An engine that has not started to speak by then never will.
constexpr int kStartTimeoutMs = 10000;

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
    explicit UtteranceWait(QTextToSpeech* speech) {
        m_stateConnection = QObject::connect(
            speech, &QTextToSpeech::stateChanged, speech,
            [this, speech](QTextToSpeech::State state) {
                if (state == QTextToSpeech::Speaking || state == QTextToSpeech::Paused) {
                    m_started = true;
                    m_startTimer.stop();
                } else if (state == QTextToSpeech::Error) {
                    finish(engineFailure(speech->errorString()));
                } else if (state == QTextToSpeech::Ready && m_started) {
                    finish({});
                }
            });
        m_startTimer.setSingleShot(true);
        m_startTimer.setInterval(kStartTimeoutMs);
        QObject::connect(&m_startTimer, &QTimer::timeout,
                         [this] { finish(engineFailure(QStringLiteral("não começou a falar"))); });
        m_startTimer.start();
    }
    ~UtteranceWait() { QObject::disconnect(m_stateConnection); }
    UtteranceWait(const UtteranceWait&) = delete;
    UtteranceWait& operator=(const UtteranceWait&) = delete;

    // co_await finished(): empty once spoken, else what went wrong.
    auto finished() {
        struct Awaiter {
            UtteranceWait& wait;
            bool await_ready() const noexcept { return wait.m_done; }
            void await_suspend(std::coroutine_handle<> waiter) noexcept { wait.m_waiter = waiter; }
            QString await_resume() const { return wait.m_failure; }
        };
        return Awaiter{*this};
    }

  private:
    void finish(QString failure) {
        if (m_done) {
            return;
        }
        m_done = true;
        m_failure = std::move(failure);
        m_startTimer.stop();
        QObject::disconnect(m_stateConnection);
        if (const auto waiter = std::exchange(m_waiter, {})) {
            QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
        }
    }

    QMetaObject::Connection m_stateConnection;
    QTimer m_startTimer;
    bool m_started = false;
    bool m_done = false;
    QString m_failure;
    std::coroutine_handle<> m_waiter;
};

// One toolkit engine for the whole process. Qt 6.4's flite engine shares one
// synthesiser between its instances and tears it down with the first instance
// destroyed, so the next utterance of any other instance crashes.
QTextToSpeech* processSpeech() {
    static QPointer<QTextToSpeech> speech;
    if (!speech) {
        speech = new QTextToSpeech(QCoreApplication::instance());
    }
    return speech;
}

}  // namespace

QtSpeechEngine::QtSpeechEngine() : m_speech(processSpeech()) {}

QtSpeechEngine::~QtSpeechEngine() {
    stop();
}

bool QtSpeechEngine::isAvailable() {
    return !QTextToSpeech::availableEngines().isEmpty();
}

// An engine that could not start stays broken; a failed utterance does not
// keep the next one from trying.
void QtSpeechEngine::checkUsable() const {
    if (!m_speech || m_speech->engine().isEmpty() ||
        (m_speech->state() == QTextToSpeech::Error &&
         m_speech->errorReason() == QTextToSpeech::ErrorReason::Initialization)) {
        throw SpeechEngineError(engineFailure(m_speech->errorString()));
    }
}

QCoro::Task<QList<SpeechVoice>> QtSpeechEngine::voices() {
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
    checkUsable();
    m_speech->setLocale(QLocale(speechTag));
}

void QtSpeechEngine::setVoice(const SpeechVoice& voice) {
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
    checkUsable();
    if (!m_awaitCompletion) {
        m_speech->say(text);
        co_return;
    }
    UtteranceWait spoken(m_speech);
    m_speech->say(text);
    const QString failure = co_await spoken.finished();
    if (!failure.isEmpty()) {
        throw SpeechEngineError(failure);
    }
}

void QtSpeechEngine::stop() {
    if (m_speech) {
        m_speech->stop();
    }
}

void QtSpeechEngine::setVolume(double volume) {
    checkUsable();
    m_speech->setVolume(volume);
}
