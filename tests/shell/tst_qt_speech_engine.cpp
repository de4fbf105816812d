// The toolkit's speech against the real engines of the test session:
// speech-dispatcher with espeak-ng and flite, speaking into the session's
// null sound sink.
#include "shell/pos_tts_service.h"
#include "shell/qt_speech_engine.h"
#include "shell/speech_thread.h"
#include "shell/voice_matcher.h"
#include "shell/voice_preview.h"
#include "shell/voice_sample.h"
#include "support/backstop.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTextToSpeech>
#include <QTimer>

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
    QTextToSpeech probe(QStringLiteral("flite"));
    QSignalSpy states(&probe, &QTextToSpeech::stateChanged);
    probe.say(QStringLiteral("ok"));
    const bool answered = QTest::qWaitFor(
        [&] { return probe.state() == QTextToSpeech::Error || states.count() >= 2; }, 10000);
    *why = probe.errorString();
    return answered && !(probe.state() == QTextToSpeech::Error &&
                         probe.errorReason() == QTextToSpeech::ErrorReason::Playback);
}

QString namesOf(const QList<VoiceOption>& voices) {
    QStringList names;
    for (const VoiceOption& voice : voices) {
        names << voice.label();
    }
    return names.join(QStringLiteral(", "));
}

}  // namespace

class TestQtSpeechEngine : public QObject {
    Q_OBJECT

  private:
    bool m_audio = false;
    QString m_noAudio;

  private slots:
    void initTestCase() {
        const QStringList engines = QTextToSpeech::availableEngines();
        QVERIFY2(engines.contains(u"speechd") && engines.contains(u"flite"),
                 qPrintable(engines.join(u' ')));
        // Probed before any engine exists: the toolkit's flite engine does
        // not survive a second instance going away.
        m_audio = canPlayAudio(&m_noAudio);
    }

    // First: the listing that starts the engines, speech-dispatcher listing
    // its thousands of voices, runs in the speech thread and leaves the
    // interface thread turning. (How long the interface thread may stall
    // meanwhile is bench/bench_voice_listing's to measure.)
    void firstListingKeepsTheLoopTurning() {
        QtSpeechEngine engine;
        // The speech thread takes its jobs in order: this one holds it until
        // the test lets it go (or the backstop runs out: a listing that held
        // the interface thread would otherwise never come back), so the
        // listing cannot have run before then.
        const auto go = std::make_shared<QSemaphore>();
        bool let = false;
        const auto release = qScopeGuard([&] {
            if (!let) {
                go->release();
            }
        });
        const int limit = backstopMs();
        const QFuture<void> gate = SpeechThread::run([go, limit] { go->tryAcquire(1, limit); });
        const auto listing = startTask(engine.voices());
        QVERIFY(!listing->done);  // the call came back without listing
        bool turned = false;
        QTimer::singleShot(0, this, [&turned] { turned = true; });
        POS_TRY_VERIFY(turned);
        QVERIFY(!listing->done);

        let = true;
        go->release();
        POS_TRY_VERIFY(listing->done);
        QCOMPARE(listing->error, QString());
        qInfo("%lld voices", qlonglong(listing->value->size()));
        QVERIFY(!VoiceMatcher::listed(*listing->value, QStringLiteral("pt-PT")).isEmpty());
    }

    void speaksASampleToTheEnd() {
        QtSpeechEngine engine;
        const QList<SpeechVoice> voices = POS_AWAIT(engine.voices());
        const QList<VoiceOption> english = VoiceMatcher::listed(voices, QStringLiteral("en-US"));
        QVERIFY(!english.isEmpty());
        if (!m_audio) {
            QSKIP(qPrintable(QStringLiteral("no audio output: ") + m_noAudio));
        }
        {
            // Another screen's engine, closed meanwhile, leaves this one working.
            QtSpeechEngine closed;
        }
        PosTtsService::prepare(engine);
        POS_AWAIT(engine.setLanguage(QStringLiteral("en-US")));
        POS_AWAIT(engine.setVoice({english.first().name, english.first().locale}));
        QElapsedTimer spoken;
        spoken.start();
        const QString failure =
            POS_AWAIT(failureOf(engine.speak(VoiceSample::forSpeechCode(QStringLiteral("en-US")))));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Awaited to the end: the sentence takes well over a second to say.
        QVERIFY2(spoken.elapsed() > 1000, qPrintable(QString::number(spoken.elapsed())));
    }

    // flite speaks English only: the engines together give each language a
    // voice of its own, and where none has one nothing is read.
    void eachLanguageHasItsOwnVoice_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("voiced");
        QTest::newRow("pt-PT") << "pt-PT" << true;
        QTest::newRow("en-GB") << "en-GB" << true;
        QTest::newRow("de-DE") << "de-DE" << true;
        QTest::newRow("fo-FO, which espeak-ng does not speak") << "fo-FO" << false;
    }

    void eachLanguageHasItsOwnVoice() {
        QFETCH(QString, language);
        QFETCH(bool, voiced);
        auto engine = std::make_shared<QtSpeechEngine>();
        const QList<VoiceOption> own = VoiceMatcher::listed(POS_AWAIT(engine->voices()), language);
        QCOMPARE(!own.isEmpty(), voiced);
        if (voiced) {
            const SpeechVoice taken = POS_AWAIT(engine->setLanguage(language));
            qInfo("%s: %s, of %lld: %s", qPrintable(language), qPrintable(taken.name),
                  qlonglong(own.size()), qPrintable(namesOf(own.mid(0, 4))));
            QVERIFY2(VoiceMatcher::fit(taken.locale, language) != VoiceMatcher::Fit::none,
                     qPrintable(taken.locale));
        } else {
            QVERIFY(taskThrows<SpeechLanguageMissing>(engine->setLanguage(language)));
        }

        VoicePreview preview(engine);
        preview.setLanguageCode(language);
        POS_AWAIT(preview.loadVoices());
        QCOMPARE(preview.voices(), own);
        QSignalSpy failed(&preview, &VoicePreview::previewFailed);
        QSignalSpy missing(&preview, &VoicePreview::voiceMissing);
        QElapsedTimer spoken;
        spoken.start();
        POS_AWAIT(preview.previewVoice());
        QCOMPARE(failed.count(), 0);
        QCOMPARE(missing.count(), voiced ? 0 : 1);
        if (voiced) {
            QVERIFY2(spoken.elapsed() > 1000, qPrintable(QString::number(spoken.elapsed())));
        }
    }
};

QTEST_GUILESS_MAIN(TestQtSpeechEngine)
#include "tst_qt_speech_engine.moc"
