#include "shell/pos_tts_service.h"
#include "shell/qt_speech_engine.h"
#include "shell/voice_matcher.h"
#include "shell/voice_preview.h"
#include "shell/voice_sample.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTextToSpeech>

namespace {

// The error of a task, or "" when it finished.
QCoro::Task<QString> failureOf(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

// Whether the toolkit's engine can play sound here at all: a machine without
// an audio output (a CI container) fails every utterance for that reason.
bool canPlayAudio(QString* why) {
    QTextToSpeech probe;
    QSignalSpy states(&probe, &QTextToSpeech::stateChanged);
    probe.say(QStringLiteral("ok"));
    const bool answered = QTest::qWaitFor(
        [&] { return probe.state() == QTextToSpeech::Error || states.count() >= 2; }, 10000);
    *why = probe.errorString();
    return answered && !(probe.state() == QTextToSpeech::Error &&
                         probe.errorReason() == QTextToSpeech::ErrorReason::Playback);
}

}  // namespace

class TestQtSpeechEngine : public QObject {
    Q_OBJECT

  private slots:
    void speaksASampleToTheEnd() {
        if (!QtSpeechEngine::isAvailable()) {
            QSKIP("no text-to-speech engine on this machine");
        }
        // Probed before the engine exists: the toolkit's flite engine does not
        // survive a second instance going away.
        QString why;
        const bool audio = canPlayAudio(&why);
        QtSpeechEngine engine;
        const QList<SpeechVoice> voices = QCoro::waitFor(engine.voices());
        if (voices.isEmpty()) {
            QSKIP("the text-to-speech engine has no voices");
        }
        const QList<VoiceOption> english = VoiceMatcher::listed(voices, QStringLiteral("en-US"));
        QVERIFY2(!english.isEmpty(), "flite's voices are English ones");

        if (!audio) {
            QSKIP(qPrintable(QStringLiteral("no audio output: ") + why));
        }
        {
            // Another screen's engine, closed meanwhile, leaves this one working.
            QtSpeechEngine closed;
        }
        PosTtsService::prepare(engine);
        engine.setLanguage(QStringLiteral("en-US"));
        engine.setVoice({english.first().name, english.first().locale});
        QElapsedTimer spoken;
        spoken.start();
        const QString failure = QCoro::waitFor(
            failureOf(engine.speak(VoiceSample::forSpeechCode(QStringLiteral("en-US")))));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Awaited to the end: the sentence takes well over a second to say.
        QVERIFY2(spoken.elapsed() > 1000, qPrintable(QString::number(spoken.elapsed())));
    }

    // This machine's engine has no Portuguese voice and its sound output
    // refuses some voices' speech of some sentences: the automatic voice still
    // gets the Portuguese sample heard, to its end.
    void portugueseSampleIsHeard() {
        if (!QtSpeechEngine::isAvailable()) {
            QSKIP("no text-to-speech engine on this machine");
        }
        VoicePreview preview(std::make_shared<QtSpeechEngine>());
        preview.setLanguageCode(QStringLiteral("pt-PT"));
        QCoro::waitFor(preview.loadVoices());
        QSignalSpy failed(&preview, &VoicePreview::previewFailed);
        QElapsedTimer spoken;
        spoken.start();
        QCoro::waitFor(preview.previewVoice());
        QCOMPARE(failed.count(), 0);
        QVERIFY2(spoken.elapsed() > 1000, qPrintable(QString::number(spoken.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestQtSpeechEngine)
#include "tst_qt_speech_engine.moc"
