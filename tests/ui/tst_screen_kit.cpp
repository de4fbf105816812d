// What every screen stands on: typed page and dialog results, the one way a
// page runs its state's actions, and the widgets whose size follows their text.
#include "foundation/pos_exception.h"
#include "support/backstop.h"
#include "support/named_page.h"
#include "support/page_result.h"
#include "ui/message_dialog.h"
#include "ui/navigator.h"
#include "ui/notification_bar.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"
#include "ui/screen_state.h"
#include "ui/submitting_text_edit.h"
#include "ui/titled_card.h"

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "support/page_snapshot.h"

#include <optional>
#include <stdexcept>

namespace {

// A state whose action waits for a page to finish and whose failures are chosen by the test.
class ProbeState : public ScreenState {
  public:
    // Must be set before askFor runs, which uses it without a null check.
    Navigator* navigator = nullptr;
    // Counts the calls that got past the busy check, so a refused call leaves it unchanged.
    int runs = 0;
    // Written only once the awaited page has ended. Empty therefore means either that no page has
    // ended yet or that one ended without a text.
    std::optional<QString> answer;

    // The scope lives in the coroutine's frame, so the state stays busy across the co_await until
    // the page has ended and the answer is stored. A call made in the meantime gets an empty scope
    // and leaves before it counts or pushes anything.
    QCoro::Task<> askFor(NavigatorPage* page) {
        const BusyScope scope = holdBusy();
        if (!scope) {
            co_return;
        }
        ++runs;
        QCoro::Task<std::optional<QString>> asking = navigator->push<QString>(page);
        answer = co_await asking;
    }

    // Either exception ends up in the returned task and reaches whoever awaits it, not the code
    // that makes the call.
    QCoro::Task<> failWith(bool ownError) {
        if (ownError) {
            throw StateError(QStringLiteral("Talão fechado."));
        }
        throw std::runtime_error("socket");
        // Not reached, but it is what makes this function a coroutine. Without it the throw would
        // leave straight through the call, before there was a task to carry it.
        co_return;
    }

    QString genericFailureText() const override { return QStringLiteral("Erro genérico"); }
};

// Ties the state's notifications to the page and makes runAction public, so that the tests can
// start an action as a tap would.
class ProbePage : public NavigatorPage {
  public:
    explicit ProbePage(ProbeState& state) { showNotificationsOf(state); }
    using NavigatorPage::runAction;
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. Results arrive through coroutines, so the tests poll for them
// instead of reading them right after the call.
class TstScreenKit : public QObject {
    Q_OBJECT

  private slots:
    void typedPageResult() {
        Navigator navigator;
        navigator.push(namedPage("home"));

        NavigatorPage* editor = namedPage("editor");
        PageResult<std::optional<QString>> saved;
        auto first = record(navigator.push<QString>(editor), &saved);
        editor->finish(QStringLiteral("saved"));
        POS_TRY_VERIFY(saved.done());
        QCOMPARE(saved.value(), u"saved");

        // Removed under a new page, or finished with a value of another type: nothing.
        PageResult<std::optional<QString>> replaced;
        auto second = record(navigator.push<QString>(namedPage("start")), &replaced);
        // Takes "start" away while its push is still waiting. The wait has to end with an empty
        // result instead of hanging.
        navigator.replace(namedPage("workspace"));
        POS_TRY_VERIFY(replaced.done());
        QCOMPARE(replaced.value(), std::nullopt);

        NavigatorPage* counter = namedPage("counter");
        PageResult<std::optional<QString>> mistyped;
        auto third = record(navigator.push<QString>(counter), &mistyped);
        // An int where the push asked for a QString: the caller gets nothing, not the text "42".
        counter->finish(42);
        POS_TRY_VERIFY(mistyped.done());
        QCOMPARE(mistyped.value(), std::nullopt);
    }

    // The application sheet sets every font in pixels: the title still stands out.
    void dialogTitleIsLargerThanItsText() {
        QVERIFY(PosTheme::apply(*qApp));
        Navigator navigator;
        navigator.resize(1280, 800);
        navigator.show();
        navigator.push(namedPage("home"));
        auto* dialog =
            new MessageDialog("Licença expirada", "A licença deste terminal expirou.", {"OK"});
        auto task = navigator.showDialog<int>(dialog);
        // Style sheet fonts are settled when widgets are polished for showing, so the sizes are
        // read only after the window is up.
        QVERIFY(QTest::qWaitForWindowExposed(&navigator, kBackstopMs));
        const auto* title = dialog->findChild<QLabel*>("dialogTitle");
        const auto* text = dialog->findChild<QLabel*>("dialogText");
        // QFontInfo reports the font really in use, whereas QFont would only repeat what was
        // requested.
        QCOMPARE(QFontInfo(title->font()).pixelSize(),
                 PosTheme::fontSize(PosTheme::Font::dialogTitle));
        QVERIFY(QFontInfo(title->font()).pixelSize() > QFontInfo(text->font()).pixelSize());
        QVERIFY(!saveSnapshot(&navigator, QSize(1280, 800), "message_dialog").isEmpty());
        dialog->finish(0);
        POS_TRY_VERIFY(task.isReady());
    }

    void typedDialogResult_data() {
        QTest::addColumn<bool>("tapOutside");
        // The column type must match the type named in QFETCH exactly, or Qt Test aborts the run.
        QTest::addColumn<std::optional<int>>("expected");
        QTest::newRow("button") << false << std::optional<int>(1);
        QTest::newRow("dismissed") << true << std::optional<int>();
    }

    void typedDialogResult() {
        QFETCH(bool, tapOutside);
        QFETCH(std::optional<int>, expected);
        Navigator navigator;
        navigator.resize(800, 600);
        navigator.show();
        navigator.push(namedPage("home"));
        auto* dialog = new MessageDialog("Sair", "Sair da sessão?", {"Cancelar", "OK"});
        PageResult<std::optional<int>> answered;
        auto task = record(navigator.showDialog<int>(dialog), &answered);
        if (tapOutside) {
            // The click goes to the widget around the dialog, near its top left corner, and so
            // counts as a tap beside the dialog.
            QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            // Ends the dialog directly with the value 1, without a click on a button.
            dialog->finish(1);
        }
        POS_TRY_VERIFY(answered.done());
        QCOMPARE(answered.value(), expected);
    }

    void tapsWhileBusyAreIgnored() {
        Navigator navigator;
        ProbeState state;
        state.navigator = &navigator;
        auto* page = new ProbePage(state);
        navigator.push(page);
        QSignalSpy changes(&state, &ScreenState::changed);

        NavigatorPage* question = namedPage("question");
        // True means that the action was started. It runs at once up to its co_await, so the state
        // is busy and the question is on the stack before any event is processed.
        QVERIFY(page->runAction(state, [&] { return state.askFor(question); }));
        QVERIFY(state.busy());
        QCOMPARE(changes.size(), 1);
        QVERIFY(!page->runAction(state, [&] { return state.askFor(namedPage("second")); }));
        // The page and its question: the refused tap has pushed nothing.
        QCOMPARE(navigator.depth(), 2);

        question->finish(QStringLiteral("sim"));
        POS_TRY_VERIFY(!state.busy());
        QCOMPARE(state.runs, 1);
        QCOMPARE(state.answer, u"sim");
        // One change on becoming busy and one on becoming free again. The refused tap adds none.
        QCOMPARE(changes.size(), 2);
        QVERIFY(page->runAction(state, [&] { return state.askFor(namedPage("third")); }));
        QCOMPARE(state.runs, 2);
    }

    void failureRule_data() {
        QTest::addColumn<bool>("ownError");
        QTest::addColumn<QString>("shown");
        // The prefix "Bad state: " is not in the string that failWith passes, so this row also
        // checks that the error's user text is shown and not its bare message.
        QTest::newRow("the system's own error: its user text")
            << true << QStringLiteral("Bad state: Talão fechado.");
        QTest::newRow("anything else: the screen's generic text")
            << false << QStringLiteral("Erro genérico");
    }

    void failureRule() {
        QFETCH(bool, ownError);
        QFETCH(QString, shown);
        Navigator navigator;
        navigator.resize(800, 600);
        navigator.show();
        ProbeState state;
        auto* page = new ProbePage(state);
        navigator.push(page);
        // Set up before the action, because failWith throws without suspending and the
        // notification may be sent before runAction returns.
        QSignalSpy notes(&state, &ScreenState::notification);

        // True although the action fails: the result tells that it was started, not that it
        // succeeded.
        QVERIFY(page->runAction(state, [&] { return state.failWith(ownError); }));
        POS_TRY_COMPARE(notes.size(), 1);
        QCOMPARE(notes.first().first().toString(), shown);
        QCOMPARE(navigator.notificationBar()->text(), shown);
        QVERIFY(!state.busy());
    }

    // The title takes the lines it needs, at most two, the last one cut.
    // Icons are drawn at the size asked for and the screen's scale; a disabled
    // one gets the style's disabled look.
    void iconsAreDrawnAtTheSizeShown_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("small") << 16 << 1.0;
        QTest::newRow("button, high density") << 20 << 2.0;
        QTest::newRow("large") << 64 << 1.5;
    }
    void iconsAreDrawnAtTheSizeShown() {
        QFETCH(int, side);
        QFETCH(qreal, scale);
        const QIcon icon = PosIcon::icon(PosIcon::Kind::Lock, Qt::black);
        const QPixmap normal = icon.pixmap(QSize(side, side), scale);
        // The side is in logical pixels and the pixmap in device pixels: 20 at scale 2.0 gives 40
        // by 40, and 64 at 1.5 gives 96 by 96.
        QCOMPARE(normal.size(), QSize(side, side) * scale);
        QCOMPARE(normal.devicePixelRatio(), scale);
        const QImage drawn = normal.toImage();
        // The middle of the top edge must be clear, which an icon on a filled background would
        // fail.
        QCOMPARE(drawn.pixelColor(drawn.width() / 2, 0).alpha(), 0);
        // A blank pixmap would pass the check above, so at least one pixel must have been drawn.
        // Both loops stop at the first one found.
        bool inked = false;
        for (int y = 0; y < drawn.height() && !inked; ++y) {
            for (int x = 0; x < drawn.width() && !inked; ++x) {
                inked = drawn.pixelColor(x, y).alpha() > 0;
            }
        }
        QVERIFY(inked);
        const QPixmap disabled = icon.pixmap(QSize(side, side), scale, QIcon::Disabled);
        QCOMPARE(disabled.size(), normal.size());
        QVERIFY(disabled.toImage() != drawn);
    }

    void titledCardTitle() {
        TitledCard card(QStringLiteral("probeCard"));
        card.body()->addWidget(new QLabel(QStringLiteral("conteúdo")));
        card.resize(260, 200);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card, kBackstopMs));
        // isHidden asks about this widget's own state. Without a title, the whole row that holds
        // the label is hidden, not just the label.
        QVERIFY(card.titleLabel()->parentWidget()->isHidden());

        card.setTitle(QStringLiteral("Cliente"));
        QVERIFY(!card.titleLabel()->parentWidget()->isHidden());
        POS_TRY_COMPARE(card.titleLabel()->text(), QStringLiteral("Cliente"));
        const int oneLine = card.titleLabel()->fontMetrics().lineSpacing();
        POS_TRY_COMPARE(card.titleLabel()->sizeHint().height(), oneLine);

        card.setTitle(
            QStringLiteral("Distribuidora de Bebidas e Produtos Alimentares do Norte, "
                           "Lda - Armazém Central de Matosinhos"));
        POS_TRY_COMPARE(card.titleLabel()->sizeHint().height(), 2 * oneLine);
        // The card puts the line break and the ellipsis into the label's text itself, so text()
        // returns the cut form and not the title that was set.
        const QStringList lines = card.titleLabel()->text().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(u'…'));
    }

    void growingTextBox_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("empty") << QString() << 1 << false;
        QTest::newRow("one line") << QStringLiteral("45 do L50") << 1 << false;
        QTest::newRow("two lines") << QStringLiteral("45 do L50\n3 d X1") << 2 << false;
        QTest::newRow("three lines") << QStringLiteral("a\nb\nc") << 3 << false;
        QTest::newRow("five lines scroll in three") << QStringLiteral("a\nb\nc\nd\ne") << 3 << true;
        // Has no line break of its own: the second line comes from wrapping at the window's width
        // of 280, so this row depends on that width and on the font.
        QTest::newRow("a long line wraps")
            << QStringLiteral("1200 do por1234 cor 0 caixa grande de vinte e quatro garrafas") << 2
            << false;
    }
    // The box is as tall as its lines, wrapped ones too, from one line up to
    // three, and scrolls only beyond three; without a frame, as in a framed row.
    void growingTextBox() {
        QFETCH(QString, text);
        QFETCH(int, shown);
        QFETCH(bool, scrolls);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // Keeps the layout from imposing a minimum size on the window, which stays at the 280 by
        // 400 set below.
        column->setSizeConstraint(QLayout::SetNoConstraint);
        auto* box = new SubmittingTextEdit(&window);
        box->setFrameShape(QFrame::NoFrame);
        box->setLineRange(1, 3);
        column->addWidget(box);
        // Takes up the spare height, so that the box is not stretched to fill the window.
        column->addStretch(1);
        window.resize(280, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kBackstopMs));
        // Measured while the box is empty, so it already includes the margins. Each further line
        // then adds one line spacing: five lines shown as three give oneLine plus two spacings.
        const int oneLine = box->height();
        box->setPlainText(text);
        const int lineSpacing = box->fontMetrics().lineSpacing();
        POS_TRY_COMPARE(box->height(), oneLine + (shown - 1) * lineSpacing);
        // A scroll bar whose maximum is 0 has nowhere to go, which means that all the text fits.
        POS_TRY_COMPARE(box->verticalScrollBar()->maximum() > 0, scrolls);
    }
};

// Creates the QApplication that the widgets and qApp need.
QTEST_MAIN(TstScreenKit)
#include "tst_screen_kit.moc"
