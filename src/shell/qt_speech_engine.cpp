#include "shell/qt_speech_engine.h"

#include "foundation/clock.h"
#include "shell/speech_server_watch.h"
#include "shell/speech_thread.h"
#include "shell/voice_matcher.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QTextToSpeech>
#include <QTimer>

#include <map>
#include <optional>

namespace {

// An engine that has not started to speak by then never will.
constexpr int kStartTimeoutMs = 10000;
// How long an engine in error may take to say why.
constexpr int kSettleMs = 250;
constexpr int kRefusalSettleMs = 500;

// The toolkit's engine that talks to a speech server of its own.
const QString kServerEngine = QStringLiteral("speechd");

QString engineFailure(const QString& detail) {
    return detail.isEmpty() ? QStringLiteral("O motor de voz falhou.")
                            : QStringLiteral("O motor de voz falhou: %1").arg(detail);
}

QString serverEnded() {
    return QStringLiteral("o servidor de voz terminou");
}

// What became of one utterance: empty once spoken, else what went wrong.
struct UtteranceOutcome {
    QString failure;
    bool refusedByOutput = false;
};

// Waits, in the speech thread, for one utterance: from Ready through Speaking
// back to Ready. Every state change is seen as it happens, so a quick
// utterance is not missed. Deletes itself once it knows the outcome.
class UtteranceWait final : public QObject {
  public:
    // renew is set when the utterance never got to speak. A server that ends
    // (watch) ends the utterance: its engine would never say so.
    UtteranceWait(QTextToSpeech* speech, SpeechServerWatch* watch, bool& renew)
        : QObject(&SpeechThread::home()), m_speech(speech) {
        m_promise.start();
        if (watch) {
            connect(watch, &SpeechServerWatch::serverGone, this,
                    [this] { finish(QTextToSpeech::ErrorReason::Initialization, serverEnded()); });
        }
        connect(speech, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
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
        connect(&m_settleTimer, &QTimer::timeout, this, [this] { finishAfterError(); });
        // Replaced meanwhile, its server gone: it will say nothing more.
        connect(speech, &QObject::destroyed, this,
                [this] { finish(QTextToSpeech::ErrorReason::Initialization, serverEnded()); });
        connect(speech, &QTextToSpeech::errorOccurred, this,
                [this](QTextToSpeech::ErrorReason reason, const QString& detail) {
                    finish(reason, detail);
                });
        m_startTimer.setSingleShot(true);
        m_startTimer.setInterval(kStartTimeoutMs);
        connect(&m_startTimer, &QTimer::timeout, this, [this, &renew] {
            renew = true;
            finish(QTextToSpeech::ErrorReason::Initialization,
                   QStringLiteral("não começou a falar"));
        });
        m_startTimer.start();
    }
    // Cut short by the application's end.
    ~UtteranceWait() override {
        if (!m_done) {
            m_promise.addResult(UtteranceOutcome{engineFailure({}), false});
            m_promise.finish();
        }
    }

    QFuture<UtteranceOutcome> outcome() { return m_promise.future(); }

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
        UtteranceOutcome outcome;
        if (reason != QTextToSpeech::ErrorReason::NoError) {
            outcome.failure = engineFailure(detail);
            outcome.refusedByOutput = reason == QTextToSpeech::ErrorReason::Playback;
        }
        m_startTimer.stop();
        m_settleTimer.stop();
        if (m_speech) {
            disconnect(m_speech, nullptr, this, nullptr);
        }
        m_promise.addResult(outcome);
        m_promise.finish();
        deleteLater();
    }

    QPointer<QTextToSpeech> m_speech;
    QPromise<UtteranceOutcome> m_promise;
    QTimer m_startTimer;
    QTimer m_settleTimer;
    bool m_started = false;
    bool m_errored = false;
    bool m_done = false;
};

bool idle(const QTextToSpeech& speech) {
    return speech.state() == QTextToSpeech::Ready || speech.state() == QTextToSpeech::Error;
}

bool unusable(const QTextToSpeech& speech) {
    return speech.engine().isEmpty() ||
           (speech.state() == QTextToSpeech::Error &&
            speech.errorReason() == QTextToSpeech::ErrorReason::Initialization);
}

// From here on, everything runs in the speech thread.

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
    // For the engine of a speech server, made with the object: once the
    // server has ended, the object is never used again, only replaced.
    QPointer<SpeechServerWatch> watch;
    // The volume the object was given. Setting it reads the volume back
    // first, a round trip to the server: only when another is asked for.
    std::optional<double> volume;
};

bool serverGone(ToolkitEngine& engine) {
    return engine.watch && !engine.watch->serverPresent();
}

// Raised before the object is used where its client library would crash
// without its server.
void requireServer(ToolkitEngine& engine) {
    if (serverGone(engine)) {
        throw SpeechEngineError(engineFailure(serverEnded()));
    }
}

std::map<QString, ToolkitEngine>& toolkitEngines() {
    static std::map<QString, ToolkitEngine> engines;
    return engines;
}

// The engine's object, a new one when the last could not speak; but only
// once it is idle: one deleted while it still works has crashed the toolkit.
// One whose server has ended works no more: it goes at once, and the new one
// connects anew (the client library starts a server where none runs).
ToolkitEngine& toolkitEngine(const QString& name) {
    ToolkitEngine& engine = toolkitEngines()[name];
    engine.name = name;
    if (engine.speech && (serverGone(engine) ||
                          ((engine.renew || unusable(*engine.speech)) && idle(*engine.speech)))) {
        delete engine.speech;
        delete engine.watch;
    }
    if (!engine.speech) {
        engine.renew = false;
        engine.voices.reset();
        engine.volume.reset();
        // Lists every voice of the engine: seconds for speech-dispatcher.
        engine.speech = new QTextToSpeech(name, &SpeechThread::home());
        if (name == kServerEngine && !unusable(*engine.speech)) {
            engine.watch = new SpeechServerWatch(&SpeechThread::home());
        }
    }
    return engine;
}

// The engines that can speak, in the toolkit's order, and why the others
// cannot. An engine that could not start fails this try (the next one makes
// a new object).
struct Engines {
    QList<ToolkitEngine*> usable;
    QString failure;
};

Engines usableEngines() {
    Engines engines;
    for (const QString& name : QTextToSpeech::availableEngines()) {
        ToolkitEngine& engine = toolkitEngine(name);
        const bool gone = serverGone(engine);
        if (gone || unusable(*engine.speech)) {
            if (engines.failure.isEmpty()) {
                engines.failure = gone ? serverEnded() : engine.speech->errorString();
            }
        } else {
            engines.usable.append(&engine);
        }
    }
    if (engines.usable.isEmpty()) {
        throw SpeechEngineError(engineFailure(engines.failure));
    }
    return engines;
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

QList<SpeechVoice> allVoices() {
    QList<SpeechVoice> voices;
    for (ToolkitEngine* engine : usableEngines().usable) {
        voices += voicesOf(*engine);
    }
    return voices;
}

// A voice as one engine has it.
struct EngineVoice {
    QString engine;
    SpeechVoice voice;
};

EngineVoice languageVoice(const QString& speechTag) {
    ToolkitEngine* best = nullptr;
    VoiceOption bestVoice;
    VoiceMatcher::Fit bestFit = VoiceMatcher::Fit::none;
    const Engines engines = usableEngines();
    for (ToolkitEngine* engine : engines.usable) {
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
    // An engine that failed may have had the language's voice.
    if (!best && !engines.failure.isEmpty()) {
        throw SpeechEngineError(engineFailure(engines.failure));
    }
    if (!best) {
        throw SpeechLanguageMissing(QStringLiteral("Nenhuma voz de %1.").arg(speechTag));
    }
    QTextToSpeech& speech = *best->speech;
    // The engine's own voice of that locale, unless it speaks another language.
    speech.setLocale(QLocale(bestVoice.locale));
    SpeechVoice taken = voiceOf(speech);
    if (taken.name.isEmpty() ||
        VoiceMatcher::fit(taken.locale, speechTag) == VoiceMatcher::Fit::none) {
        takeVoice(speech, {bestVoice.name, bestVoice.locale});
        taken = voiceOf(speech);
    }
    return {best->name, taken};
}

std::optional<EngineVoice> namedVoice(const SpeechVoice& voice) {
    const QString locale = VoiceMatcher::comparisonForm(voice.locale);
    for (ToolkitEngine* engine : usableEngines().usable) {
        for (const SpeechVoice& own : voicesOf(*engine)) {
            if (own.name == voice.name && VoiceMatcher::comparisonForm(own.locale) == locale &&
                takeVoice(*engine->speech, own)) {
                return EngineVoice{engine->name, own};
            }
        }
    }
    return std::nullopt;
}

// The engine that speaks next: the one named, else the first that can speak.
// A named engine that cannot speak fails: another engine's voice would read
// the text in a language it was not chosen for.
ToolkitEngine& speaker(const QString& name) {
    const Engines engines = usableEngines();
    if (name.isEmpty()) {
        return *engines.usable.first();
    }
    for (ToolkitEngine* engine : engines.usable) {
        if (engine->name == name) {
            return *engine;
        }
    }
    throw SpeechEngineError(engineFailure(engines.failure));
}

struct Utterance {
    QString text;
    // The engine and voice it was asked of.
    EngineVoice speaker;
    std::optional<double> volume;
    bool awaitCompletion = false;
};

struct UtteranceStart {
    QString engine;
    // Present when the completion is awaited.
    std::optional<QFuture<UtteranceOutcome>> spoken;
};

UtteranceStart say(const Utterance& utterance) {
    ToolkitEngine& toolkit = speaker(utterance.speaker.engine);
    QTextToSpeech& speech = *toolkit.speech;
    // The object is shared: another instance, or a new object, may hold
    // another voice.
    const SpeechVoice& voice = utterance.speaker.voice;
    if (!voice.name.isEmpty() && voiceOf(speech) != voice) {
        takeVoice(speech, voice);
    }
    requireServer(toolkit);
    if (utterance.volume && toolkit.volume != utterance.volume) {
        speech.setVolume(*utterance.volume);
        toolkit.volume = utterance.volume;
    }
    UtteranceStart start{toolkit.name, std::nullopt};
    if (utterance.awaitCompletion) {
        start.spoken = (new UtteranceWait(&speech, toolkit.watch, toolkit.renew))->outcome();
    }
    speech.say(utterance.text);
    return start;
}

void stopEngine(const QString& name) {
    const auto found = toolkitEngines().find(name);
    if (found != toolkitEngines().end() && found->second.speech) {
        found->second.speech->stop();
    }
}

}  // namespace

QtSpeechEngine::~QtSpeechEngine() {
    stop();
}

bool QtSpeechEngine::isAvailable() {
    return !QTextToSpeech::availableEngines().isEmpty();
}

QCoro::Task<QList<SpeechVoice>> QtSpeechEngine::voices() {
    const QFuture<QList<SpeechVoice>> listed = SpeechThread::run(allVoices);
    co_return co_await listed;
}

QCoro::Task<SpeechVoice> QtSpeechEngine::setLanguage(QString speechTag) {
    const QFuture<EngineVoice> taken =
        SpeechThread::run([speechTag] { return languageVoice(speechTag); });
    const EngineVoice voice = co_await taken;
    m_engine = voice.engine;
    m_voice = voice.voice;
    co_return m_voice;
}

QCoro::Task<> QtSpeechEngine::setVoice(SpeechVoice voice) {
    const QFuture<std::optional<EngineVoice>> taken =
        SpeechThread::run([voice] { return namedVoice(voice); });
    const std::optional<EngineVoice> own = co_await taken;
    if (own) {
        m_engine = own->engine;
        m_voice = own->voice;
    }
}

QCoro::Task<> QtSpeechEngine::speak(QString text) {
    const Utterance utterance{std::move(text), {m_engine, m_voice}, m_volume, m_awaitCompletion};
    const QFuture<UtteranceStart> said = SpeechThread::run([utterance] { return say(utterance); });
    const UtteranceStart start = co_await said;
    m_engine = start.engine;
    if (!start.spoken) {
        co_return;
    }
    const QFuture<UtteranceOutcome> spoken = *start.spoken;
    const UtteranceOutcome outcome = co_await spoken;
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
    if (!m_engine.isEmpty()) {
        SpeechThread::run([engine = m_engine] { stopEngine(engine); });
    }
}

void QtSpeechEngine::setVolume(double volume) {
    m_volume = volume;
}
