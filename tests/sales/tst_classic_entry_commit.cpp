// The entry commit of the entry-only terminals against the test back office
// over HTTPS, with the real selector and review page, on a manual clock:
// "Fechar" commits the pending entry and shows it as the commit returned it,
// a refused commit keeps everything, and the terminal then waits for the next
// table or command; the review page as it is drawn.
#include "classic_workspace_fixture.h"
#include "sales/classic_entry_review_screen.h"
#include "sales/classic_keypad.h"
#include "sales/classic_pos_screen.h"
#include "sales/classic_pos_screen_state.h"
#include "sales/classic_terminal_selector_screen.h"
#include "support/page_snapshot.h"
#include "ui/classic_button.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets the brand be used as a column of the test data and be read back with QFETCH.
Q_DECLARE_METATYPE(ClassicBrand)

class TstClassicEntryCommit : public ClassicWorkspaceFixture {
    Q_OBJECT

  public:
    TstClassicEntryCommit() : ClassicWorkspaceFixture(Clock::manual) {}

  private:
    // The selector is shown and has read the tables, so that none of its
    // reads comes after the test's choice.
    bool selectorReady() {
        // page() gives null while the selector is not the page on show, so both conditions are
        // polled together.
        return settle([this] {
            auto* selector = page<ClassicTerminalSelectorScreen>();
            return selector && !selector->state().loading();
        });
    }

  private slots:
    void entryCommit_data() {
        QTest::addColumn<PosTerminal>("kind");
        QTest::newRow("restaurante2") << PosTerminal::restaurante2;
        QTest::newRow("varejo") << PosTerminal::varejo;
    }
    // Takes one terminal through a full round: choose a table, press the keys with nothing
    // entered, add an article, have a commit refused, commit, and start the next entry. The two
    // kinds differ in how a table is chosen and in where "Nova entrada" leads.
    void entryCommit() {
        QFETCH(PosTerminal, kind);
        open(kind);
        if (kind == PosTerminal::restaurante2) {
            QVERIFY(selectorReady());
            page<ClassicTerminalSelectorScreen>()->finish(u"2"_s);
        } else {
            run(state()._submitPosition(u"7"_s));
        }
        QVERIFY(settle([this] { return !state().busy() && !state()._activeMesa().isEmpty(); }));
        // Kept as the state spells it, which can differ from what was typed; the later checks
        // compare against this text.
        const QString table = state()._activeMesa();
        server().clearRequests();

        // With no lines entered, both keys have to end without a dialog and without a request.
        const auto closing = follow(u"Fechar"_s);
        const auto quick = follow(u"Quick"_s);
        // The wait also ends on a dialog or a request, so a wrong outcome fails in the checks
        // below at once instead of running into the timeout.
        QVERIFY(settle([&] {
            return (closing->done && quick->done) || m_navigator->currentDialog() != nullptr ||
                   !server().requests().isEmpty();
        }));
        QVERIFY(server().requests().isEmpty());
        QCOMPARE(m_navigator->currentDialog(), nullptr);

        const ClassicArticle cafe{u"CAFE"_s, u"Café"_s, u"Bebidas"_s};
        state()._insert(cafe, keypad(), {});
        // The insert is sent in the background; the line counts as stored only when nothing is
        // pending and the state is idle again.
        QVERIFY(settle([this] { return state().pendingCount() == 0 && !state().busy(); }));
        const auto quickWithLines = follow(u"Quick"_s);
        // Either outcome ends the wait, and the next check tells which one it was: "Quick"
        // finishes without opening the review, even with a line entered.
        QVERIFY(settle(
            [&] { return quickWithLines->done || page<ClassicEntryReviewScreen>() != nullptr; }));
        QCOMPARE(page<ClassicEntryReviewScreen>(), nullptr);

        // A refused commit keeps everything; "Fechar" may go again.
        server().enqueue(ScriptedReply::fault(u"Entrada recusada."_s), u"Mob:POS.Entry"_s);
        act(u"Fechar"_s);
        QVERIFY(settle([this] { return !state().busy() && state().error().has_value(); }));
        QCOMPARE(state()._activeMesa(), table);
        QCOMPARE(state().lines().size(), 1);
        QCOMPARE(page<ClassicEntryReviewScreen>(), nullptr);

        // The review lists the lines as the commit returned them.
        world().entryLines.append({table, 9, u"AGUA"_s, u"Água 50cl"_s, 1, u"1.00"_s, u"00"_s});
        act(u"Fechar"_s);
        QVERIFY(settle([this] { return page<ClassicEntryReviewScreen>() != nullptr; }));
        ClassicEntryReviewScreen* review = page<ClassicEntryReviewScreen>();
        QStringList listed;
        for (auto* text : review->findChildren<QLabel*>(u"reviewDescription"_s)) {
            listed.append(text->text());
        }
        QCOMPARE(listed, (QStringList{u"Café"_s, u"Água 50cl"_s}));
        const QString kindTitle = kind == PosTerminal::varejo ? u"Comanda "_s : u"Mesa "_s;
        QCOMPARE(review->findChild<QLabel*>(u"reviewTitle"_s)->text(),
                 kindTitle + table + u" · Entrada registada"_s);
        // After the commit the terminal is emptied: the total is a known zero, while the net
        // amount has no value at all.
        QVERIFY(state().lines().isEmpty());
        QCOMPARE(state().total(), std::optional<double>(0));
        QCOMPARE(state().net(), std::nullopt);

        for (auto* button : review->findChildren<ClassicButton*>()) {
            if (button->label() == u"Nova entrada") {
                button->click();
            }
        }
        // Here "Nova entrada" leads back to the selector. Finishing it without a table leaves none
        // active, so the next article must be refused; the error is there as soon as the insert
        // returns.
        if (kind == PosTerminal::restaurante2) {
            QVERIFY(selectorReady());
            page<ClassicTerminalSelectorScreen>()->finish();
            QVERIFY(settle([this] { return page<ClassicWorkspace>() != nullptr; }));
            state()._insert(cafe, keypad(), {});
            QCOMPARE(state().error(),
                     std::optional<QString>(u"FormatException: Selecione a mesa ou comanda."_s));
        } else {
            // The command terminal returns to the workspace itself, with its table text cleared.
            QVERIFY(settle([this] {
                return page<ClassicWorkspace>() != nullptr && state().tableText().isEmpty();
            }));
            // The position box shows "00" and the digit keys type the next
            // command, which the next article makes the active one.
            ClassicPosScreenState& screen = m_workspace->screen()->state();
            // The screen takes the workspace's inputs on its next frame.
            QVERIFY(settle([&screen] { return screen.position() == u"00"_s; }));
            QVERIFY(screen._typingCommand());
            // pressKey() takes the position of a key in keyLabels(), not the digit. The digit is
            // added to what the box shows: "00" and "8" give "008".
            screen.pressKey(int(ClassicPosScreenState::keyLabels().indexOf(u"8"_s)));
            QCOMPARE(screen.position(), u"008"_s);
            server().clearRequests();
            // The typed position goes along with the article and becomes the active command. The
            // screen keeps "008", while the request carries the plain number "8".
            state()._insert(cafe, keypad(), screen.position());
            QVERIFY(settle([this] { return state().pendingCount() == 0 && !state().busy(); }));
            QCOMPARE(state()._activeMesa(), u"008"_s);
            const QList<RecordedRequest> entries = requestsOf(u"Mob:POS.Entry"_s);
            // One request does both: no separate call is made to open the command before the
            // article is sent.
            QCOMPARE(entries.size(), 1);
            QCOMPARE(entries.first().element(u"Table"), u"8"_s);
            QCOMPARE(state().lines().size(), 1);
        }
    }

    void reviewPage_data() {
        QTest::addColumn<bool>("commandMode");
        QTest::addColumn<ClassicBrand>("brand");
        QTest::newRow("restaurante2-zarozi") << false << ClassicBrand::zarozi;
        QTest::newRow("varejo-vuzuzor") << true << ClassicBrand::vuzuzor;
    }
    // Builds the page directly from fixed lines, without a server or a workspace, so that the
    // drawing depends on these values alone.
    void reviewPage() {
        QFETCH(bool, commandMode);
        QFETCH(ClassicBrand, brand);
        ClassicEntryReviewScreen review(
            commandMode ? u"12"_s : u"4"_s, u"ana"_s, commandMode,
            {{u"CAFE"_s, u"Café"_s, QString(), u"2"_s, 1.6},
             {u"TOSTA"_s, u"Tosta mista"_s, u"Sem manteiga\nBem torrada"_s, u"1"_s, 3.5},
             {u"AGUA"_s, u"Água 50cl"_s, QString(), u"3"_s, 3}},
            brand);
        // The row's tag is part of the snapshot's name, so the two brands do not overwrite each
        // other's picture.
        const QString path =
            saveSnapshot(&review, QSize(970, 600), u"entry_review_"_s + QTest::currentDataTag());
        QVERIFY(!path.isEmpty());
        QCOMPARE(review.findChild<QLabel*>(u"reviewUser"_s)->text(), u"ana"_s);
        // Of the three lines only the toast has details, and a line without them gets no label, so
        // exactly one is found.
        QCOMPARE(review.findChildren<QLabel*>(u"reviewDetails"_s).size(), 1);
        auto* next = review.findChild<ClassicButton*>(u"reviewNext"_s);
        QCOMPARE(next->size(), QSize(240, 50));
        QCOMPARE(next->sprite(), u"pos_botoes_cinza_peq.png"_s);
    }
};

QTEST_MAIN(TstClassicEntryCommit)
#include "tst_classic_entry_commit.moc"
