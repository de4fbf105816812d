/*
 * Checks how voices are matched to a language, which sentence each speech code reads, and how the
 * voice preview lists, chooses and speaks through an in-memory engine. A test sets the engine's
 * fields (voices, latency, failures, refusals) and then compares the calls it recorded, the
 * preview's state and its signals. Voice lists travel as compact text in both directions, so a
 * data row shows input and expected order side by side. Tests about timing install a manual clock,
 * keep the returned task in a variable and advance the clock themselves; the others await the task
 * to its end.
 */
#include "shell/memory_speech_engine.h"
#include "shell/voice_matcher.h"
#include "shell/voice_preview.h"
#include "shell/voice_sample.h"
#include "support/manual_clock.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// "Joana|pt_PT; Bruno|pt-BR" as the engine would list them.
QList<SpeechVoice> voicesOf(const QString& text) {
    // Empty items are skipped, so an empty text gives an empty list. A missing part becomes an
    // empty string, and spaces are kept, because the trimming row in listing_data needs them to
    // reach the matcher.
    QList<SpeechVoice> voices;
    for (const QString& item : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(u'|');
        voices.append({parts.value(0), parts.value(1)});
    }
    return voices;
}

// Writes options in the form voicesOf reads, keeping their order, so a comparison also checks the
// sorting. No options give an empty text.
QString textOf(const QList<VoiceOption>& options) {
    QStringList items;
    for (const VoiceOption& option : options) {
        items << option.name + u'|' + option.locale;
    }
    return items.join(u';');
}

// For pt-PT this offers Joana and Rui, spelled with different separators and case, while Bruno and
// Luciana are of another region. Spanish has just es-MX and there is no German voice;
// whoReadsTheSample relies on both gaps.
const QString kEngineVoices = QStringLiteral(
    "Joana|pt_PT;Bruno|pt-BR;Rui|PT-pt;Luciana|pt-BR;Samantha|en-US;Daniel|en_GB;Paulina|es-MX;"
    "Zofia|pl-PL");

}  // namespace

class TestVoicePreview : public QObject {
    Q_OBJECT

  private:
    // Shared with the preview, so a test can change the engine's answers midway and still read its
    // calls after the preview is gone.
    std::shared_ptr<MemorySpeechEngine> m_engine;
    // Held by a unique pointer so that a reset destroys the preview at once, which the closing
    // tests depend on.
    std::unique_ptr<VoicePreview> m_preview;

  private slots:
    // Qt Test runs this before each test function and each data row, so no choice, flag or
    // recorded call carries over. The voices are not loaded here; a test that needs the list
    // awaits loadVoices itself.
    void init() {
        m_engine = std::make_shared<MemorySpeechEngine>();
        m_engine->voiceList = voicesOf(kEngineVoices);
        m_preview = std::make_unique<VoicePreview>(m_engine);
        m_preview->setLanguageCode(QStringLiteral("pt-PT"));
    }

    void cleanup() { m_preview.reset(); }

    void listing_data() {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("speechCode");
        QTest::addColumn<QString>("expected");
        // Sorting goes by character code, so capitals precede small letters: A is 65, Z is 90, a
        // is 97 and z is 122. That puts Zara before ana. Bruno is left out because pt-PT has
        // voices of its own.
        QTest::newRow("own region only, by character code")
            << "zé|pt-PT;Bruno|pt-BR;Zara|pt_PT;ana|pt-pt;Ana|pt-PT"
            << "pt-PT"
            << "Ana|pt-PT;Zara|pt_PT;ana|pt-pt;zé|pt-PT";
        // With no pt-PT voice, the voices of the same language in other regions are offered;
        // Samantha stays out.
        QTest::newRow("another region when none of its own")
            << "Luciana|pt-BR;Bruno|pt_BR;Samantha|en-US"
            << "pt-PT"
            << "Bruno|pt_BR;Luciana|pt-BR";
        // The separator and the case are ignored when matching, but the option keeps the locale as
        // the engine wrote it.
        QTest::newRow("underscore and case") << "Rui|PT_pt;Bruno|pt-BR"
                                             << "pt-PT"
                                             << "Rui|PT_pt";
        // A further subtag after the region still counts as pt-PT, so the list does not fall back
        // to Bruno.
        QTest::newRow("region with a variant") << "Rui|pt-PT-x-lisboa;Bruno|pt-BR"
                                               << "pt-PT"
                                               << "Rui|pt-PT-x-lisboa";
        // A plain "pt" does not count as pt-PT. The whole language is listed instead, which is why
        // Bruno appears beside Rui.
        QTest::newRow("bare language is not the region") << "Rui|pt;Bruno|pt-BR"
                                                         << "pt-PT"
                                                         << "Bruno|pt-BR;Rui|pt";
        // The locale "ptx-PT" begins with the same letters and has the same region but is another
        // language, so comparing prefixes alone would wrongly let Ptolemy in.
        QTest::newRow("no other language") << "Samantha|en-US;Paulina|es-MX;Ptolemy|ptx-PT"
                                           << "pt-PT"
                                           << "";
        // Of the four items, the second has a blank name, and the third and fourth have no usable
        // locale; they are dropped. Joana stays, with the spaces around name and locale removed.
        QTest::newRow("blank names and locales, trimmed") << " Joana |pt-PT ;  |pt-PT;Rui|  ;Ana|"
                                                          << "pt-PT"
                                                          << "Joana|pt-PT";
        QTest::newRow("Latin-American Spanish") << "Paulina|es-MX;Jorge|es-ES"
                                                << "es-MX"
                                                << "Paulina|es-MX";
        // Ola shares the region NO, but "nn" is not "nb", so the region alone does not make a
        // match.
        QTest::newRow("Norwegian") << "Nora|nb_NO;Henrik|nb-NO;Ola|nn-NO"
                                   << "nb-NO"
                                   << "Henrik|nb-NO;Nora|nb_NO";
    }

    void listing() {
        QFETCH(QString, engine);
        QFETCH(QString, speechCode);
        QFETCH(QString, expected);
        QCOMPARE(textOf(VoiceMatcher::listed(voicesOf(engine), speechCode)), expected);
    }

    void samples_data() {
        QTest::addColumn<QString>("speechCode");
        QTest::addColumn<QString>("sentence");
        // Also the sentence for codes that have none of their own, as the last two rows expect.
        const QString portuguese = QStringLiteral("Olá. Esta é a voz escolhida para o assistente.");
        QTest::newRow("pt-PT") << "pt-PT" << portuguese;
        QTest::newRow("pt-BR") << "pt-BR" << portuguese;
        QTest::newRow("es-MX") << "es-MX"
                               << "Hola. Esta es la voz elegida para el asistente.";
        QTest::newRow("ca-ES") << "ca-ES"
                               << "Hola. Aquesta és la veu escollida per a l’assistent.";
        QTest::newRow("eu-ES") << "eu-ES"
                               << "Kaixo. Hau da laguntzailearentzat aukeratutako ahotsa.";
        QTest::newRow("fr-BE") << "fr-BE"
                               << "Bonjour. Voici la voix choisie pour l’assistant.";
        QTest::newRow("it-CH") << "it-CH"
                               << "Ciao. Questa è la voce scelta per l’assistente.";
        QTest::newRow("en-US") << "en-US"
                               << "Hello. This is the selected assistant voice.";
        QTest::newRow("de-AT") << "de-AT"
                               << "Hallo. Dies ist die ausgewählte Stimme für den Assistenten.";
        QTest::newRow("ga-IE") << "ga-IE"
                               << "Dia duit. Seo é an guth roghnaithe don chúntóir.";
        QTest::newRow("nl-BE") << "nl-BE"
                               << "Hallo. Dit is de gekozen stem voor de assistent.";
        QTest::newRow("gl-ES") << "gl-ES"
                               << "Ola. Esta é a voz escollida para o asistente.";
        QTest::newRow("pl-PL has none") << "pl-PL" << portuguese;
        // There is a sentence for en-US, yet en-AU does not borrow it: the lookup does not fall
        // back to the same language in another region.
        QTest::newRow("exact code only") << "en-AU" << portuguese;
    }

    void samples() {
        QFETCH(QString, speechCode);
        QFETCH(QString, sentence);
        QCOMPARE(VoiceSample::forSpeechCode(speechCode), sentence);
    }

    void loadingShowsWhileTheEngineAnswers() {
        ManualClock clock;
        ScopedClock scoped(clock);
        // The delay holds the task open, so the loading state can be seen between the call and the
        // advance of the clock. Over the whole load exactly two changes are announced.
        m_engine->latency = 1s;
        QSignalSpy changed(m_preview.get(), &VoicePreview::changed);
        auto task = m_preview->loadVoices();
        QVERIFY(m_preview->voicesLoading());
        QVERIFY(m_preview->voices().isEmpty());
        clock.advance(1s);
        QVERIFY(!m_preview->voicesLoading());
        QCOMPARE(textOf(m_preview->voices()), u"Joana|pt_PT;Rui|PT-pt");
        QCOMPARE(changed.count(), 2);
    }

    // A failed listing keeps the language's list, but never offers the voices
    // of the language edited before.
    void failedListingKeepsTheList() {
        POS_AWAIT(m_preview->loadVoices());
        m_engine->failVoices = true;
        POS_AWAIT(m_preview->loadVoices());
        QVERIFY(!m_preview->voicesLoading());
        QCOMPARE(textOf(m_preview->voices()), u"Joana|pt_PT;Rui|PT-pt");
        // Loading still fails here. The list kept a moment ago was Portuguese, so for en-GB it
        // must now be empty rather than stale.
        m_preview->setLanguageCode(QStringLiteral("en-GB"));
        POS_AWAIT(m_preview->loadVoices());
        QVERIFY(!m_preview->voicesLoading());
        QCOMPARE(textOf(m_preview->voices()), QString());
    }

    // The first listing needs two seconds and the second one, so they finish in reverse order.
    // After one second Daniel is listed; after two the older Portuguese answer arrives and must
    // neither replace him nor show as loading.
    void onlyTheLatestListingCounts() {
        ManualClock clock;
        ScopedClock scoped(clock);
        m_engine->latency = 2s;
        auto first = m_preview->loadVoices();
        m_engine->latency = 1s;
        m_preview->setLanguageCode(QStringLiteral("en-GB"));
        auto second = m_preview->loadVoices(true);
        clock.advance(1s);
        QCOMPARE(textOf(m_preview->voices()), u"Daniel|en_GB");
        QVERIFY(!m_preview->voicesLoading());
        clock.advance(1s);
        QCOMPARE(textOf(m_preview->voices()), u"Daniel|en_GB");
    }

    void choosingAVoice() {
        POS_AWAIT(m_preview->loadVoices());
        QCOMPARE(m_preview->selectedVoiceId(), QString());
        // A voice id is the locale, two colons and the name, in the engine's own spelling.
        // Choosing by id fills both the name and the locale.
        m_preview->selectVoice(QStringLiteral("PT-pt::Rui"));
        QCOMPARE(m_preview->chosenVoiceName(), u"Rui");
        QCOMPARE(m_preview->chosenVoiceLocale(), u"PT-pt");
        QCOMPARE(m_preview->selectedVoiceId(), u"PT-pt::Rui");
        m_preview->selectVoice(QStringLiteral("pt-BR::Bruno"));  // not listed: nothing changes
        QCOMPARE(m_preview->chosenVoiceName(), u"Rui");
        // An empty id takes the choice back: name and locale become absent, not empty strings.
        m_preview->selectVoice(QString());
        QCOMPARE(m_preview->chosenVoiceName(), std::nullopt);
        QCOMPARE(m_preview->chosenVoiceLocale(), std::nullopt);
    }

    void shownValue_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // Name and locale are trimmed to find the listed voice, though the stored name keeps its
        // spaces, as the last check in shownValue shows.
        QTest::newRow("listed") << " Joana "
                                << " pt_PT"
                                << "pt_PT::Joana";
        // The missing locale is taken as pt-PT, which gives "pt-PT::Joana". The engine spells it
        // pt_PT, so no listed id is equal and nothing is shown.
        QTest::newRow("no locale: the speech code") << "Joana" << QString() << "";
        // The engine does have Luciana, but pt-PT has voices of its own, so those of pt-BR are not
        // in the list.
        QTest::newRow("stored voice not listed") << "Luciana"
                                                 << "pt-BR"
                                                 << "";
        QTest::newRow("no name") << ""
                                 << "pt_PT"
                                 << "";
    }

    void shownValue() {
        QFETCH(QString, name);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        POS_AWAIT(m_preview->loadVoices());
        // A null string in the data row stands for no locale at all, which differs from an empty
        // one. The name is passed even when it is empty.
        m_preview->setChosenVoice(name, locale.isNull() ? std::nullopt : std::optional(locale));
        QCOMPARE(m_preview->selectedVoiceId(), expected);
        // A voice that is not shown stays chosen and is saved again.
        QCOMPARE(m_preview->chosenVoiceName(), std::optional(name));
    }

    void speechCodeStandsInForAMissingLocale() {
        // Here the engine spells the locale just like the speech code, so the id built from the
        // name alone is found.
        m_engine->voiceList = voicesOf(QStringLiteral("Joana|pt-PT"));
        POS_AWAIT(m_preview->loadVoices());
        m_preview->setChosenVoice(QStringLiteral("Joana"), std::nullopt);
        QCOMPARE(m_preview->selectedVoiceId(), u"pt-PT::Joana");
    }

    // A chosen voice belongs to its language. After the change and a reload, both halves of the
    // choice must be gone, or a Portuguese voice would stay stored for English.
    void anotherLanguageClearsTheChoice() {
        POS_AWAIT(m_preview->loadVoices());
        m_preview->selectVoice(QStringLiteral("pt_PT::Joana"));
        m_preview->setLanguageCode(QStringLiteral("en-GB"));
        POS_AWAIT(m_preview->loadVoices(true));
        QCOMPARE(m_preview->chosenVoiceName(), std::nullopt);
        QCOMPARE(m_preview->chosenVoiceLocale(), std::nullopt);
        QCOMPARE(textOf(m_preview->voices()), u"Daniel|en_GB");
    }

    // The response mode and the resource must both allow reading: the third row fails by its
    // resource, the fourth by its mode.
    void voiceReadingFollowsTheAssistant_data() {
        QTest::addColumn<ResponseMode>("mode");
        QTest::addColumn<AiResource>("resource");
        QTest::addColumn<bool>("reading");
        QTest::newRow("spoken, Google")
            << ResponseMode::voiceAndText << AiResource::googleSpeech << true;
        QTest::newRow("spoken, Dider") << ResponseMode::voiceAndText << AiResource::dider << true;
        QTest::newRow("spoken, OpenAI")
            << ResponseMode::voiceAndText << AiResource::openai << false;
        QTest::newRow("text only") << ResponseMode::textOnly << AiResource::googleSpeech << false;
    }

    void voiceReadingFollowsTheAssistant() {
        QFETCH(ResponseMode, mode);
        QFETCH(AiResource, resource);
        QFETCH(bool, reading);
        POS_AWAIT(m_preview->loadVoices());
        m_preview->setAssistantModes(mode, resource);
        QCOMPARE(m_preview->voiceReadingEnabled(), reading);
        // With reading off, choosing a listed voice has no effect, so the name stays absent.
        m_preview->selectVoice(QStringLiteral("pt_PT::Joana"));
        QCOMPARE(m_preview->chosenVoiceName().has_value(), reading);
        // Cleared so that the check below covers the preview alone. With reading off, a preview
        // must not make a single engine call.
        m_engine->calls.clear();
        POS_AWAIT(m_preview->previewVoice());
        QCOMPARE(m_engine->calls.isEmpty(), !reading);
    }

    void previewSpeaksTheSampleAndWaits() {
        ManualClock clock;
        ScopedClock scoped(clock);
        POS_AWAIT(m_preview->loadVoices());
        m_preview->selectVoice(QStringLiteral("PT-pt::Rui"));
        // Set after the voices are loaded; otherwise the awaited load would itself wait for the
        // manual clock.
        m_engine->latency = 2s;
        m_engine->calls.clear();
        QSignalSpy failed(m_preview.get(), &VoicePreview::previewFailed);
        auto playing = m_preview->previewVoice();
        QVERIFY(m_preview->previewPlaying());
        auto again = m_preview->previewVoice();  // one preview at a time
        clock.advance(2s);
        QVERIFY(!m_preview->previewPlaying());
        // One run of calls proves that the second preview added nothing. The order is checked too:
        // language, then voice, then speech.
        QCOMPARE(m_engine->calls,
                 QStringList({"await on", "volume 1", "language pt-PT", "voice Rui/PT-pt",
                              "speak Olá. Esta é a voz escolhida para o assistente."}));
        QCOMPARE(failed.count(), 0);
    }

    void previewVoiceChoice_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("expected");
        // Without a chosen voice no voice call is made; the engine gets just the language.
        QTest::newRow("automatic voice")
            << "pt-PT" << QString() << QString()
            << QStringList{"language pt-PT",
                           "speak Olá. Esta é a voz escolhida para o assistente."};
        // The speech code fills in for the locale, so the engine is asked for pt-PT although it
        // lists Joana as pt_PT.
        QTest::newRow("no locale chosen")
            << "pt-PT"
            << "Joana" << QString()
            << QStringList{"language pt-PT", "voice Joana/pt-PT",
                           "speak Olá. Esta é a voz escolhida para o assistente."};
        // A voice of another language is passed over, and the calls are the same as for the
        // automatic voice.
        QTest::newRow("chosen voice of another language")
            << "pt-PT"
            << "Samantha"
            << "en-US"
            << QStringList{"language pt-PT",
                           "speak Olá. Esta é a voz escolhida para o assistente."};
        QTest::newRow("language without a sentence")
            << "pl" << QString() << QString()
            << QStringList{"language pl-PL",
                           "speak Olá. Esta é a voz escolhida para o assistente."};
        // The code es-419 is spoken as es-MX, which has its own sentence.
        QTest::newRow("Latin-American Spanish")
            << "es-419" << QString() << QString()
            << QStringList{"language es-MX",
                           "speak Hola. Esta es la voz elegida para el asistente."};
    }

    void previewVoiceChoice() {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QString, locale);
        QFETCH(QStringList, expected);
        m_preview->setLanguageCode(language);
        m_preview->setChosenVoice(name.isNull() ? std::nullopt : std::optional(name),
                                  locale.isNull() ? std::nullopt : std::optional(locale));
        POS_AWAIT(m_preview->previewVoice());
        // Leaves out the two opening calls, "await on" and "volume 1", which
        // previewSpeaksTheSampleAndWaits checks.
        QCOMPARE(m_engine->calls.mid(2), expected);
    }

    void failedPreviewIsReported() {
        m_engine->failSpeak = true;
        QSignalSpy failed(m_preview.get(), &VoicePreview::previewFailed);
        POS_AWAIT(m_preview->previewVoice());
        QCOMPARE(failed.count(), 1);
        QVERIFY(!m_preview->previewPlaying());
        // A failure must not block later previews: the next one succeeds and the count stays at
        // one.
        m_engine->failSpeak = false;
        POS_AWAIT(m_preview->previewVoice());
        QCOMPARE(failed.count(), 1);
    }

    // Only a voice of the language reads its sample. Speech the sound output
    // refuses: with the automatic voice the language's other voices follow
    // until one plays; a chosen voice is not swapped for another. Without a
    // voice of the language nothing is read, and the user is told so.
    void whoReadsTheSample_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QStringList>("spokenBy");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("the language's voice")
            << "pt-PT" << QString() << QStringList() << QStringList{"Joana"} << "heard";
        QTest::newRow("the chosen voice")
            << "pt-PT"
            << "Rui" << QStringList() << QStringList{"Rui"} << "heard";
        QTest::newRow("another voice of the language")
            << "pt-PT" << QString() << QStringList{"Joana"} << QStringList{"Joana", "Rui"}
            << "heard";
        QTest::newRow("a voice of another region")
            << "es-ES" << QString() << QStringList() << QStringList{"Paulina"} << "heard";
        // Bruno and Luciana are refused as well, yet the expected attempts are Joana and Rui
        // alone: voices of another region are not tried when the language's own region has some.
        const QStringList all{"Joana", "Rui", "Bruno", "Luciana", "Samantha", "Daniel", "Zofia"};
        QTest::newRow("every voice of the language refused")
            << "pt-PT" << QString() << all << QStringList{"Joana", "Rui"} << "failed";
        QTest::newRow("chosen voice refused")
            << "pt-PT"
            << "Rui" << QStringList{"Rui"} << QStringList{"Rui"} << "failed";
        // Nobody speaks, and this is told apart from a failure by its own signal.
        QTest::newRow("no voice of the language")
            << "de-DE" << QString() << QStringList() << QStringList() << "missing";
    }

    void whoReadsTheSample() {
        QFETCH(QString, language);
        QFETCH(QString, chosen);
        QFETCH(QStringList, refused);
        QFETCH(QStringList, spokenBy);
        QFETCH(QString, outcome);
        m_preview->setLanguageCode(language);
        POS_AWAIT(m_preview->loadVoices());
        if (!chosen.isEmpty()) {
            // The prefix is fixed, so a row can choose only a voice whose locale is spelled PT-pt;
            // any other id would not be listed and would leave the choice unchanged.
            m_preview->selectVoice(QStringLiteral("PT-pt::") + chosen);
        }
        m_engine->refusedVoices = refused;
        QSignalSpy failed(m_preview.get(), &VoicePreview::previewFailed);
        QSignalSpy missing(m_preview.get(), &VoicePreview::voiceMissing);
        POS_AWAIT(m_preview->previewVoice());
        // Refused attempts are recorded too, in the order tried, so a refused Joana still comes
        // before Rui.
        QCOMPARE(m_engine->spokenBy, spokenBy);
        QCOMPARE(failed.count(), outcome == u"failed" ? 1 : 0);
        QCOMPARE(missing.count(), outcome == u"missing" ? 1 : 0);
        QVERIFY(!m_preview->previewPlaying());
    }

    void closingStopsTheEngine() {
        ManualClock clock;
        ScopedClock scoped(clock);
        m_engine->latency = 2s;
        auto playing = m_preview->previewVoice();
        auto listing = m_preview->loadVoices();
        // Destroyed while the preview and the listing both wait. The engine must be told to stop
        // right away, before the clock moves, and the tasks resuming later must not add a second
        // stop.
        m_preview.reset();
        QCOMPARE(m_engine->calls.last(), u"stop");
        clock.advance(2s);  // both finish with nobody left to tell
        QCOMPARE(m_engine->calls.count(u"stop"), 1);
    }

    void closingWhileTheVoiceIsTakenSaysNothing() {
        ManualClock clock;
        ScopedClock scoped(clock);
        // Holds the preview while it sets the language, before any speech. Once resumed, it must
        // notice that its owner is gone and not go on to speak.
        m_engine->languageLatency = 1s;
        auto playing = m_preview->previewVoice();
        m_preview.reset();
        clock.advance(1s);
        QCOMPARE(m_engine->calls.filter(QStringLiteral("speak")), QStringList());
        QCOMPARE(m_engine->calls.last(), u"stop");
    }
};

// Runs with a core application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestVoicePreview)
#include "tst_voice_preview.moc"
