// Spoken and typed stock lines on the stock screen with a fake recogniser:
// the line parser, the results of a listening session, the item list and
// its use, against the test back office over TLS.
#include "backoffice/pos_stock_screen.h"
#include "i18n/pos_translation_assets.h"
#include "platform/fake_speech_recognizer.h"
#include "platform/memory_preference_store.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/manual_clock.h"
#include "support/page_snapshot.h"
#include "support/signed_in_back_office.h"
#include "support/task_outcome.h"
#include "ui/pos_theme.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Items = QList<QStringList>;  // quantity, reference, description, label

// Flattens each item to plain strings so that a whole list can be compared with a table row in one
// QCOMPARE. The id is left out because it depends on the clock; parser() checks it separately.
Items itemsOf(const QList<StockVoiceItem>& items) {
    Items out;
    for (const StockVoiceItem& item : items) {
        out.append({item.quantity, item.reference, item.description, item.label()});
    }
    return out;
}

// The status expected whenever a reading yields no item, both from addVoiceText() on an empty
// field and from Enter in the blank widget.
const QString kUnreadable =
    u"Não consegui ler. Use por exemplo: 45 do L50 ou 1200 do por1234 cor 0."_s;

}  // namespace

// Each test gets a fresh server, recogniser and store from init(), then builds its state through
// makeState() or inside a PosStockScreen. States and screens are locals of the test, so they are
// gone before cleanup() drops the server and before the next init() replaces the recogniser they
// point to.
class TstPosStockVoice : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackOffice> m_office;
    // Owned here and lent to the state as a raw pointer, so it has to outlive every state built on
    // it.
    std::unique_ptr<FakeSpeechRecognizer> m_recognizer;
    // Shared because dependencies() makes a new ConfigService on each call: a setting saved
    // through one service reaches the next only through this common store.
    std::shared_ptr<MemoryPreferenceStore> m_store;

    // Takes the recogniser pointer as it is at the time of the call, so a test that swaps the
    // recogniser must do so before it builds a state.
    PosStockScreenState::Dependencies dependencies() const {
        PosStockScreenState::Dependencies deps;
        deps.config = std::make_shared<ConfigService>(m_store);
        deps.recognizer = m_recognizer.get();
        return deps;
    }
    GlobalData session() const {
        GlobalData::Fields fields = SignedInBackOffice::signedInFields();
        fields.nivel = u"1"_s;
        return m_office->session(fields);
    }
    // Awaits loadVoice() before handing the state over, so tests can check speechAvailable() and
    // the recogniser's language at once. A PosStockScreen does not go through here, which is why
    // screenshot() has to wait for speech itself.
    std::unique_ptr<PosStockScreenState> makeState() {
        auto state = std::make_unique<PosStockScreenState>(session(), dependencies());
        POS_AWAIT(state->loadVoice());
        return state;
    }

  private slots:
    void initTestCase() {
        PosTheme::apply(*qApp);
        POS_AWAIT(PosTranslationAssets::load());
    }
    // A failed QVERIFY here keeps the test function from running, so no test goes on without a
    // server.
    void init() {
        m_office = std::make_unique<SignedInBackOffice>();
        QVERIFY(m_office->server().start());
        BackOfficeActions::openSampleShop(m_office->server());
        m_recognizer = std::make_unique<FakeSpeechRecognizer>();
        m_store = std::make_shared<MemoryPreferenceStore>();
    }
    void cleanup() { m_office.reset(); }

    void parser_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Items>("items");
        QTest::newRow("45 do L50") << u"45 do L50"_s << Items{{u"45"_s, u"L50"_s, {}, u"L50"_s}};
        // The first word after "do" is the reference and the rest is the description; the label
        // joins the two with a middle dot, or is the bare reference when there is no description.
        QTest::newRow("with a description")
            << u"1200 do por1234 cor 0"_s
            << Items{{u"1200"_s, u"por1234"_s, u"cor 0"_s, u"por1234 · cor 0"_s}};
        // Semicolon and line break both end a line. The decimal comma comes out as a point, 2,5 as
        // 2.5, and "DE", "d" and "das" serve as well as "do".
        QTest::newRow("two lines") << u"2,5 DE abc; 3 d X1\n7 das Z9 azul"_s
                                   << Items{{u"2.5"_s, u"abc"_s, {}, u"abc"_s},
                                            {u"3"_s, u"X1"_s, {}, u"X1"_s},
                                            {u"7"_s, u"Z9"_s, u"azul"_s, u"Z9 · azul"_s}};
        QTest::newRow("runs of blanks")
            << u"10 da  A1   caixa   grande"_s
            << Items{{u"10"_s, u"A1"_s, u"caixa grande"_s, u"A1 · caixa grande"_s}};
        // Everything after L50 belongs to its description, so the second quantity gives no item of
        // its own.
        QTest::newRow("bar is no separator")
            << u"45 do L50 | 1200 do por1234"_s
            << Items{{u"45"_s, u"L50"_s, u"| 1200 do por1234"_s, u"L50 · | 1200 do por1234"_s}};
        // "45 L50" lacks the joining word and is dropped without taking its neighbour along.
        QTest::newRow("unreadable among readable")
            << u"45 L50; 3 do X"_s << Items{{u"3"_s, u"X"_s, {}, u"X"_s}};
        // In turn: no joining word, the quantity last, a blank inside the quantity, nothing after
        // "dos", only blanks, and no text at all.
        for (const QString& bad :
             {u"45 L50"_s, u"do L50 45"_s, u"4 5 do L50"_s, u"45 dos"_s, u"  "_s, u""_s}) {
            QTest::newRow(qPrintable(u"no item: '"_s + bad + u"'"_s)) << bad << Items{};
        }
    }
    void parser() {
        QFETCH(QString, text);
        QFETCH(Items, items);
        ManualClock clock;
        ScopedClock scoped(clock);
        const QList<StockVoiceItem> read = PosStockScreenState::parseVoiceStock(text);
        QCOMPARE(itemsOf(read), items);
        // Matches the time inside the ids only because the manual clock stands still between the
        // parse and this reading.
        const QString micros = QString::number(clock.nowMicrosSinceEpoch());
        // The index counts the items kept, not the lines typed: in "45 L50; 3 do X" the item X
        // ends in -0.
        for (qsizetype i = 0; i < read.size(); ++i) {
            QCOMPARE(read.at(i).id, micros + u'-' + QString::number(i));
        }
    }

    void listeningFillsTheTextAndAddsOnTheFinalResult() {
        auto state = makeState();
        QVERIFY(state->speechAvailable());
        QCOMPARE(m_recognizer->initializedWith(), QList<QString>{u"pt-PT"_s});
        POS_AWAIT(state->toggleStockVoice());
        QVERIFY(state->listening());
        QCOMPARE(m_recognizer->sessions().size(), 1);
        QCOMPARE(m_recognizer->sessions().first().locale, u"pt-PT"_s);
        QVERIFY(m_recognizer->sessions().first().partialResults);
        QCOMPARE(state->statusMessage(), std::optional(u"A ouvir stock..."_s));

        // Partial results replace the text instead of adding to it: "3" and then "3 do" leave "3
        // do". Only the final result is parsed into items.
        m_recognizer->deliver({u"3"_s, false});
        m_recognizer->deliver({u"3 do"_s, false});
        QCOMPARE(state->voiceText(), u"3 do"_s);
        QVERIFY(state->voiceItems().isEmpty());
        QCOMPARE(state->statusMessage(), std::optional(u"A ouvir stock..."_s));
        m_recognizer->deliver({u"3 do L50"_s, true});
        QCOMPARE(state->voiceText(), u"3 do L50"_s);
        QCOMPARE(state->voiceItems().size(), 1);
        QCOMPARE(state->statusMessage(),
                 std::optional(u"1 linha(s) adicionada(s) por voz/texto."_s));

        // "Adicionar" reads the same line again as another item and empties the field.
        state->addVoiceText();
        QCOMPARE(state->voiceItems().size(), 2);
        // Both were item 0 of their own parse, so the time part has to tell them apart. Equal ids
        // would make the removal by id below ambiguous.
        QVERIFY(state->voiceItems().at(0).id != state->voiceItems().at(1).id);
        QVERIFY(state->voiceText().isEmpty());
        state->addVoiceText();
        QCOMPARE(state->statusMessage(), std::optional(kUnreadable));

        // Removal by id and "Limpar", which leaves the text alone.
        state->removeVoiceItem(state->voiceItems().first().id);
        QCOMPARE(state->voiceItems().size(), 1);
        state->editVoiceText(u"9 do Q"_s);
        state->clearVoiceItems();
        QVERIFY(state->voiceItems().isEmpty());
        QCOMPARE(state->voiceText(), u"9 do Q"_s);
    }

    void theConfiguredLanguageIsHeardAndStopEnds() {
        AppConfig::Fields fields;
        fields.speechLocale = u"en-US"_s;
        // Saved before makeState(), because the recogniser is initialised with the configured
        // language while the state loads.
        POS_AWAIT(ConfigService(m_store).save(AppConfig(fields)));
        auto state = makeState();
        QCOMPARE(m_recognizer->initializedWith(), QList<QString>{u"en-US"_s});
        POS_AWAIT(state->toggleStockVoice());
        QCOMPARE(m_recognizer->sessions().first().locale, u"en-US"_s);
        POS_AWAIT(state->toggleStockVoice());
        QCOMPARE(m_recognizer->stops(), 1);
        QVERIFY(!state->listening());
        // Closing while listening tells the recogniser to stop.
        POS_AWAIT(state->toggleStockVoice());
        // The third toggle had started listening again, so destroying the state must raise the
        // stops from 1 to 2.
        state.reset();
        QCOMPARE(m_recognizer->stops(), 2);
    }

    void withoutSpeechTheScreenSaysSo() {
        // Replaced before makeState(), so the state gets the recogniser built with false. The
        // toggle then opens no session and leaves a message instead.
        m_recognizer = std::make_unique<FakeSpeechRecognizer>(false);
        auto state = makeState();
        QVERIFY(!state->speechAvailable());
        POS_AWAIT(state->toggleStockVoice());
        QVERIFY(m_recognizer->sessions().isEmpty());
        QCOMPARE(state->statusMessage(),
                 std::optional(u"O reconhecimento de voz não está disponível."_s));
    }

    void usingAnItemFillsTheFieldsAndSearches() {
        auto state = makeState();
        // Set to 4 first so that the reset to 0 by useVoiceItem() can be seen.
        state->editGrossQuantity(u"4"_s);
        state->editVoiceText(u"6 do cafe; 2 do X"_s);
        state->addVoiceText();
        POS_AWAIT(state->useVoiceItem(state->voiceItems().first()));
        QCOMPARE(state->quantityText(), u"6"_s);
        QCOMPARE(state->grossQuantityText(), u"0"_s);
        QCOMPARE(state->searchText(), u"cafe"_s);
        QCOMPARE(state->products().size(), 1);
        QCOMPARE(m_office->server().requests().last().query, u"cafe"_s);
        QVERIFY(!state->statusMessage());

        // A one-character reference searches nothing and keeps the searching text.
        const qsizetype sent = m_office->server().requests().size();
        POS_AWAIT(state->useVoiceItem(state->voiceItems().at(1)));
        QCOMPARE(m_office->server().requests().size(), sent);
        QVERIFY(state->products().isEmpty());
        QCOMPARE(state->statusMessage(), std::optional(u"A pesquisar X..."_s));
        // Using an item does not consume it: both stay listed after each was used once.
        QCOMPARE(state->voiceItems().size(), 2);
    }

    // Enter in the voice field reads it as "Adicionar" does, Shift+Enter
    // starts another line, and Enter on a blank field says it read nothing.
    void enterSubmitsTheVoiceField() {
        PosStockScreen screen(session(), dependencies());
        PosStockScreenState& state = screen.state();
        auto* field = screen.findChild<QPlainTextEdit*>(u"stockVoiceText"_s);
        QVERIFY(field);

        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(state.statusMessage(), std::optional(kUnreadable));
        QVERIFY(state.voiceItems().isEmpty());

        QTest::keyClicks(field, u"45 do L50"_s);
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(field, u"3 d X1"_s);
        QCOMPARE(state.voiceText(), u"45 do L50\n3 d X1"_s);
        QVERIFY(state.voiceItems().isEmpty());
        // The keypad's Enter is another key code than Return, and both must submit. The two typed
        // lines then give two items in one go.
        QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(itemsOf(state.voiceItems()),
                 (Items{{u"45"_s, u"L50"_s, {}, u"L50"_s}, {u"3"_s, u"X1"_s, {}, u"X1"_s}}));
        QVERIFY(state.voiceText().isEmpty());
        // The state and the widget each hold the text, so the clearing has to reach both.
        QVERIFY(field->toPlainText().isEmpty());
        QCOMPARE(state.statusMessage(),
                 std::optional(u"2 linha(s) adicionada(s) por voz/texto."_s));
    }

    void screenshot() {
        PosStockScreen screen(session(), dependencies());
        PosStockScreenState& state = screen.state();
        POS_TRY_VERIFY(state.speechAvailable());
        POS_AWAIT(state.toggleStockVoice());
        m_recognizer->deliver({u"45 do L50; 1200 do por1234 cor 0"_s, true});
        // Typed after the final result, so the picture shows two listed items and unread text
        // together. That is also why both buttons must be enabled.
        state.editVoiceText(u"2,5 de agua\n3 d X1 caixa"_s);
        QVERIFY(screen.findChild<QPushButton*>(u"stockVoiceAdd"_s)->isEnabled());
        QVERIFY(screen.findChild<QPushButton*>(u"stockVoiceClear"_s)->isEnabled());
        saveSnapshot(&screen, {1280, 800}, u"stock-voice-items"_s);
    }
};

// QTEST_MAIN because the tests build widgets, which need a QApplication. The moc file is included
// below since the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstPosStockVoice)
#include "tst_pos_stock_voice.moc"
