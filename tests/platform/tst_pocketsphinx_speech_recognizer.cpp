// The pocketsphinx recogniser with speech made by flite, fed through the
// microphone's path at the pace of the sound: partial results, a final one,
// a stop in mid-utterance, and a language without a model.
#include "platform/pocketsphinx_speech_recognizer.h"
#include "support/backstop.h"
#include "support/spoken_recording.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The tests share one recording, made once, and each builds its own recogniser on it, so no
// listening state passes from one test to the next.
class TstPocketsphinxSpeechRecognizer : public QObject {
    Q_OBJECT

    std::optional<QByteArray> m_speech;

    // The lambda holds its own copy of the bytes, so the factory may outlive the argument, and
    // each call makes a new source from the whole recording.
    PcmAudioSourceFactory paced(QByteArray pcm) {
        return [pcm] { return std::make_unique<RecordingPcmSource>(pcm, 100ms); };
    }

  private slots:
    void initTestCase() {
        m_speech = spokenPcm(u"twenty five of box"_s);
        // A failure here makes Qt Test skip the test functions, so they may dereference m_speech
        // unchecked.
        QVERIFY2(m_speech, "flite made no recording");
    }

    void languagesWithAModel() {
        const QString root = PocketsphinxSpeechRecognizer::defaultModelRoot();
        QVERIFY(PocketsphinxSpeechRecognizer::modelFor(root, u"en-US"_s));
        // A bare language finds a model just as the full tag does; the language without one and
        // the empty text below find none.
        QVERIFY(PocketsphinxSpeechRecognizer::modelFor(root, u"en"_s));
        QVERIFY(!PocketsphinxSpeechRecognizer::modelFor(root, u"pt-PT"_s));
        QVERIFY(!PocketsphinxSpeechRecognizer::modelFor(root, QString()));
        PocketsphinxSpeechRecognizer recognizer(root, paced(*m_speech));
        QVERIFY(POS_AWAIT(recognizer.initialize(u"en-US"_s)));
        // The refusal must also come from an instance that has already accepted another language.
        QVERIFY(!POS_AWAIT(recognizer.initialize(u"pt-PT"_s)));
        // Listening in a language without a model starts nothing.
        POS_AWAIT(recognizer.listen({true, u"pt-PT"_s}, [](const SpeechResult&) {}));
        QVERIFY(!recognizer.isListening());
    }

    void partialResultsThenAFinalOne() {
        PocketsphinxSpeechRecognizer recognizer(PocketsphinxSpeechRecognizer::defaultModelRoot(),
                                                paced(*m_speech));
        QList<SpeechResult> results;
        POS_AWAIT(recognizer.listen({true, u"en-US"_s},
                                    [&results](const SpeechResult& r) { results.append(r); }));
        // Awaiting listen() ends once listening has begun; the final result comes later, while the
        // event loop runs.
        QVERIFY(recognizer.isListening());
        POS_TRY_VERIFY(!results.isEmpty() && results.last().final);
        QVERIFY(!recognizer.isListening());
        // At least one partial result must come before the final one.
        QVERIFY(results.size() >= 2);
        QVERIFY(!results.first().final);
        // Of the spoken phrase just these two words are required.
        QVERIFY2(results.last().words.contains(u"twenty five"_s), qPrintable(results.last().words));
    }

    void aStopInMidUtteranceStillEndsWithAFinalResult() {
        PocketsphinxSpeechRecognizer recognizer(PocketsphinxSpeechRecognizer::defaultModelRoot(),
                                                paced(*m_speech));
        QList<SpeechResult> results;
        POS_AWAIT(recognizer.listen({true, u"en-US"_s},
                                    [&results](const SpeechResult& r) { results.append(r); }));
        // The first result shows that recognition is under way before the stop comes.
        POS_TRY_VERIFY(!results.isEmpty());
        // The stop ends by itself, its final wait at the latest.
        const auto stopping = startTask(recognizer.stop());
        POS_TRY_VERIFY(stopping->done);
        QCOMPARE(stopping->error, QString());
        QVERIFY(!results.isEmpty() && results.last().final);
        // Counts over all results, so a second final one would fail even if the last looks right.
        QCOMPARE(std::count_if(results.cbegin(), results.cend(),
                               [](const SpeechResult& r) { return r.final; }),
                 1);
        QVERIFY(!recognizer.isListening());
    }
};

QTEST_GUILESS_MAIN(TstPocketsphinxSpeechRecognizer)
#include "tst_pocketsphinx_speech_recognizer.moc"
