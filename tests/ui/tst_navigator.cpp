/*
 * Drives a Navigator through Qt Test slots and checks which page or dialog is on top, what the
 * waiting side receives, and where keys and focus go. In the waiting tests, record() ties the task
 * from push, pushNamed or showDialog to a PageResult, the page or dialog is then ended, and
 * value() is read once done() holds. Slots whose name ends in _data supply the rows for the slot
 * of the same name without that ending. The slots share no state: those that need a navigator
 * build their own. Tests that send keys show the navigator and wait for its window to become
 * active first, since keys go to the focus widget of an active window.
 */
#include "support/backstop.h"
#include "support/named_page.h"
#include "ui/message_dialog.h"
#include "ui/navigator.h"
#include "ui/notification_bar.h"
#include "ui/toolkit_translations.h"

#include "support/page_result.h"

#include <QApplication>
#include <QCoroTask>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Keeps the order of pages(), so comparisons are sensitive to position as well as content. The
// expected lists put the bottom page first: login below workspace reads {"login", "workspace"}.
QStringList names(const Navigator& navigator) {
    QStringList result;
    for (const auto* page : navigator.pages()) {
        result << page->objectName();
    }
    return result;
}

// A page with a field, a back button that leaves with "back", and a panel
// over it whose cancel closes the panel.
class PanelPage : public NavigatorPage {
  public:
    // The page's own back button is registered before the panel's cancel. The row "the panel's
    // cancel first" expects the cancel to be pressed while both are shown, so keep both
    // registrations when changing this.
    PanelPage() {
        auto* column = new QVBoxLayout(this);
        back = new QPushButton("Voltar", this);
        connect(back, &QPushButton::clicked, this, [this] { finish(QString("back")); });
        column->addWidget(back);
        addBackButton(back);
        field = new QLineEdit(this);
        column->addWidget(field);
        panel = new QWidget(this);
        auto* cancel = new QPushButton("Cancelar", panel);
        // Hiding the panel does not finish the page, so the page stays on the stack and its wait
        // goes on.
        connect(cancel, &QPushButton::clicked, panel, &QWidget::hide);
        column->addWidget(panel);
        addBackButton(cancel);
    }

    // These point to children owned through the widget tree, so they are valid only as long as the
    // page is.
    QPushButton* back;
    QLineEdit* field;
    QWidget* panel;
};

// A dialog whose cancel answers "cancel".
class CancelDialog : public NavigatorDialog {
  public:
    CancelDialog() {
        auto* column = new QVBoxLayout(this);
        field = new QLineEdit(this);
        column->addWidget(field);
        cancel = new QPushButton("Cancelar", this);
        // The answer is a string, which lets a test tell a pressed cancel from a dismissal, whose
        // result is an invalid QVariant.
        connect(cancel, &QPushButton::clicked, this, [this] { finish(QString("cancel")); });
        column->addWidget(cancel);
        addCancelButton(cancel);
    }

    QLineEdit* field;
    QPushButton* cancel;
};

}  // namespace

class TestNavigator : public QObject {
    Q_OBJECT

  private slots:
    void pushYieldsThePageResult() {
        Navigator navigator;
        navigator.push(namedPage("home"));
        NavigatorPage* editor = namedPage("editor");
        PageResult<QVariant> awaited;
        auto task = record(navigator.push(editor), &awaited);
        // Checked straight after push, with no event loop in between: the stack has to change
        // during the call itself. The same goes for the depth after finish below, while the waiter
        // is given time through POS_TRY_VERIFY.
        QCOMPARE(navigator.currentPage(), editor);
        QCOMPARE(navigator.depth(), 2);
        editor->finish(QStringLiteral("saved"));
        QCOMPARE(navigator.depth(), 1);
        POS_TRY_VERIFY(awaited.done());
        QCOMPARE(awaited.value().toString(), u"saved");
    }

    void replaceAndRemovedPagesYieldNothing() {
        Navigator navigator;
        navigator.push(namedPage("login"));
        PageResult<QVariant> replaced;
        auto task = record(navigator.push(namedPage("start")), &replaced);
        // Only the top page is swapped: login, start becomes login, workspace. The wait on start
        // must still end, with an invalid QVariant, because nobody will finish that page any more.
        navigator.replace(namedPage("workspace"));
        QCOMPARE(names(navigator), QStringList({"login", "workspace"}));
        POS_TRY_VERIFY(replaced.done());
        QVERIFY(!replaced.value().isValid());
    }

    void clearToLogin() {
        Navigator navigator;
        navigator.registerRoute("/login", [] { return namedPage("login"); });
        navigator.push(namedPage("home"));
        PageResult<QVariant> below;
        // The wait watched here belongs to the middle page of three, so the test covers a page
        // that is removed while another one lies over it.
        auto task = record(navigator.push(namedPage("workspace")), &below);
        navigator.push(namedPage("payment"));
        navigator.pushNamedAndRemoveAll("/login");
        QCOMPARE(names(navigator), QStringList{"login"});
        QCOMPARE(navigator.routeOf(navigator.currentPage()), u"/login");
        POS_TRY_VERIFY(below.done());
        QVERIFY(!navigator.pop());  // the last page stays
    }

    // A routed page is built inside the navigator, never moved in afterwards.
    void routedPagesAreBuiltInTheNavigator() {
        Navigator navigator;
        // Starts as null so that the comparison below also fails if the factory is not called at
        // all.
        QWidget* parentAtBuild = nullptr;
        // This factory takes the parent, while the one in clearToLogin takes no argument;
        // registerRoute accepts both forms.
        navigator.registerRoute("/config", [&parentAtBuild](QWidget* parent) {
            parentAtBuild = parent;
            return new NavigatorPage(parent);
        });
        navigator.pushNamed("/config");
        QCOMPARE(parentAtBuild, &navigator);
        QCOMPARE(navigator.routeOf(navigator.currentPage()), u"/config");
        QCOMPARE(navigator.currentPage()->parentWidget(), &navigator);
    }

    void unknownRouteYieldsNothingAtOnce() {
        Navigator navigator;
        PageResult<QVariant> awaited;
        auto task = record(navigator.pushNamed("/nowhere"), &awaited);
        // A plain QVERIFY, not POS_TRY_VERIFY: the wait has to be over before control returns to
        // the event loop.
        QVERIFY(awaited.done());
        QCOMPARE(navigator.depth(), 0);
    }

    // A key of 0 means that no key is sent. An expected QVariant() stands for a dismissal, and
    // QVariant(1) for a dialog that stayed open and was then answered with its second button.
    void dialogAnswersWithoutNestedLoop_data() {
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<bool>("tapOutside");
        QTest::addColumn<int>("key");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("button") << false << false << 0 << QVariant(1);
        QTest::newRow("tap outside closes") << true << true << 0 << QVariant();
        QTest::newRow("tap outside ignored") << false << true << 0 << QVariant(1);
        QTest::newRow("escape closes") << true << false << int(Qt::Key_Escape) << QVariant();
        QTest::newRow("back key closes") << true << false << int(Qt::Key_Back) << QVariant();
        QTest::newRow("escape ignored") << false << false << int(Qt::Key_Escape) << QVariant(1);
        QTest::newRow("another key ignored") << true << false << int(Qt::Key_A) << QVariant(1);
    }

    void dialogAnswersWithoutNestedLoop() {
        QFETCH(bool, dismissible);
        QFETCH(bool, tapOutside);
        QFETCH(int, key);
        QFETCH(QVariant, expected);
        Navigator navigator;
        navigator.resize(800, 600);
        navigator.show();
        navigator.push(namedPage("home"));
        auto* dialog = new MessageDialog("Sessão terminada", "A sessão terminou. Volte a entrar.",
                                         {"Cancelar", "OK"});
        PageResult<QVariant> awaited;
        auto task = record(navigator.showDialog(dialog, dismissible), &awaited);
        QCOMPARE(navigator.currentDialog(), dialog);
        if (tapOutside) {
            // The click is delivered to the widget that holds the dialog, near its top left
            // corner, and not to the dialog itself.
            QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
        }
        if (key != 0) {
            // As the window is sent it: to whatever holds the focus.
            QVERIFY(QTest::qWaitForWindowActive(&navigator, kBackstopMs));
            QTest::keyClick(navigator.windowHandle(), Qt::Key(key));
        }
        // The dialog is touched only while it is still counted as open. In the row "tap outside
        // ignored" the count is still 1, so the button at index 1, "OK", is clicked and the result
        // is 1. In "tap outside closes" the count is 0 and this block is skipped.
        if (navigator.dialogCount() > 0) {
            const auto buttons = dialog->findChildren<QPushButton*>();
            QCOMPARE(buttons.size(), 2);
            buttons.at(1)->click();
        }
        QCOMPARE(navigator.dialogCount(), 0);
        POS_TRY_VERIFY(awaited.done());
        QCOMPARE(awaited.value(), expected);
    }

    // The key typed in a field of the page, as the window gets it, does what
    // the page's own way back does: the shown panel's cancel before the
    // page's back, nothing while that is disabled or the key is held down.
    void escapeGoesBackAsThePageDoes_data() {
        // The column left says whether the page is gone after the key. panelLeft is consulted only
        // when the page stays, and says whether a panel that was shown is still visible.
        QTest::addColumn<bool>("panelShown");
        QTest::addColumn<bool>("backEnabled");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("panelLeft");
        QTest::newRow("the back button")
            << false << true << int(Qt::Key_Escape) << false << true << false;
        QTest::newRow("a device's back key")
            << false << true << int(Qt::Key_Back) << false << true << false;
        QTest::newRow("the panel's cancel first")
            << true << true << int(Qt::Key_Escape) << false << false << false;
        QTest::newRow("back disabled")
            << false << false << int(Qt::Key_Escape) << false << false << false;
        QTest::newRow("held down")
            << false << true << int(Qt::Key_Escape) << true << false << false;
        QTest::newRow("another key") << false << true << int(Qt::Key_A) << false << false << false;
    }

    void escapeGoesBackAsThePageDoes() {
        QFETCH(bool, panelShown);
        QFETCH(bool, backEnabled);
        QFETCH(int, key);
        QFETCH(bool, held);
        QFETCH(bool, left);
        QFETCH(bool, panelLeft);
        Navigator navigator;
        navigator.resize(800, 600);
        navigator.push(namedPage("home"));
        auto* page = new PanelPage;
        // Set before the page is shown: a child hidden explicitly stays hidden when its parent is
        // shown later.
        page->panel->setVisible(panelShown);
        page->back->setEnabled(backEnabled);
        PageResult<QVariant> awaited;
        auto task = record(navigator.push(page), &awaited);
        navigator.show();
        // The focus has to be real before the key is sent, because the held case passes
        // QApplication::focusWidget() to sendEvent, which needs a receiver.
        QVERIFY(QTest::qWaitForWindowActive(&navigator, kBackstopMs));
        page->field->setFocus();
        if (held) {
            // Built by hand because keyClick sends a fresh press and release; the last argument
            // marks this press as an auto-repeat. sendEvent delivers it before returning, so the
            // checks below can follow directly.
            QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(QApplication::focusWidget(), &repeat);
        } else {
            QTest::keyClick(navigator.windowHandle(), Qt::Key(key));
        }
        // After leaving, page serves only as an address to compare. Its members are read solely in
        // the branch where it is still the current page.
        QCOMPARE(navigator.currentPage() != page, left);
        if (left) {
            POS_TRY_VERIFY(awaited.done());
            QCOMPARE(awaited.value(), QVariant(QString("back")));
        } else {
            // For "the panel's cancel first" this expects true && false, so the panel is hidden
            // although the page remains.
            QCOMPARE(page->panel->isVisible(), panelShown && panelLeft);
        }
    }

    // The page under a dialog never sees the key: the dialog's cancel takes
    // it, dismissible or not, and while the cancel is off the key does nothing.
    void escapePressesTheDialogsCancel_data() {
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<bool>("cancelEnabled");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("not dismissible") << false << true << QVariant(QString("cancel"));
        // The dialog may be dismissed here, yet the expected answer is "cancel" and not an invalid
        // QVariant: the button takes precedence over the dismissal.
        QTest::newRow("dismissible") << true << true << QVariant(QString("cancel"));
        QTest::newRow("cancel off") << false << false << QVariant();
    }

    void escapePressesTheDialogsCancel() {
        QFETCH(bool, dismissible);
        QFETCH(bool, cancelEnabled);
        QFETCH(QVariant, expected);
        Navigator navigator;
        navigator.resize(800, 600);
        navigator.push(namedPage("home"));
        // A page that would react to Escape lies underneath. With its panel hidden and its back
        // button enabled, a key that got through would finish it, and the currentPage() check
        // below would fail.
        auto* page = new PanelPage;
        page->panel->hide();
        navigator.push(page);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowActive(&navigator, kBackstopMs));
        auto* dialog = new CancelDialog;
        dialog->cancel->setEnabled(cancelEnabled);
        PageResult<QVariant> answer;
        auto asking = record(navigator.showDialog(dialog, dismissible), &answer);
        dialog->field->setFocus();
        QTest::keyClick(navigator.windowHandle(), Qt::Key_Escape);
        QCOMPARE(navigator.currentPage(), page);
        // An invalid expected value means here that the dialog is still open, not that it answered
        // with nothing, so its count stays 1 and no result is awaited.
        QCOMPARE(navigator.dialogCount(), expected.isValid() ? 0 : 1);
        if (expected.isValid()) {
            POS_TRY_VERIFY(answer.done());
            QCOMPARE(answer.value(), expected);
        }
    }

    // Back from a page or dialog over it, what is typed goes on into the field
    // it went into before; a field gone meanwhile leaves the focus in the page.
    void focusComesBackWhereItWas_data() {
        QTest::addColumn<bool>("overByDialog");
        QTest::addColumn<bool>("fieldGone");
        QTest::newRow("a page over it") << false << false;
        QTest::newRow("a dialog over it") << true << false;
        QTest::newRow("its field gone meanwhile") << false << true;
    }

    void focusComesBackWhereItWas() {
        QFETCH(bool, overByDialog);
        QFETCH(bool, fieldGone);
        Navigator navigator;
        navigator.resize(800, 600);
        auto* page = new PanelPage;
        navigator.push(page);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowActive(&navigator, kBackstopMs));
        page->field->setFocus();
        QTest::keyClick(navigator.windowHandle(), 'a');
        if (overByDialog) {
            auto asking = navigator.showDialog(new CancelDialog);
            QTest::keyClick(navigator.windowHandle(), 'x');
        } else {
            auto* over = new PanelPage;
            // With the panel hidden, the single Escape below presses the back button and leaves
            // this page instead of merely closing its panel.
            over->panel->hide();
            navigator.push(over);
            QTest::keyClick(navigator.windowHandle(), 'x');
            // The push must not put the focus into a field by itself. That 'x' did not reach the
            // covered page either shows in the final text, which has no 'x'.
            QCOMPARE(over->field->text(), QString());
        }
        if (fieldGone) {
            // A hidden widget cannot hold the focus, so the navigator has to find another place
            // for it on return.
            page->field->hide();
        }
        QTest::keyClick(navigator.windowHandle(), Qt::Key_Escape);
        QCOMPARE(navigator.currentPage(), page);
        QCOMPARE(navigator.dialogCount(), 0);
        QTest::keyClick(navigator.windowHandle(), 'b');
        // 'a' was typed before the cover and 'b' after it, giving "ab". With the field hidden, 'b'
        // has nowhere to go and the text stays "a".
        QCOMPARE(page->field->text(), fieldGone ? u"a" : u"ab");
        QWidget* focused = QApplication::focusWidget();
        // isAncestorOf is false for the page itself, hence the separate comparison. No focus at
        // all fails too.
        QVERIFY(focused == page || page->isAncestorOf(focused));
    }

    void pagePushedOverADialogCoversIt() {
        Navigator navigator;
        navigator.resize(800, 600);
        navigator.show();
        navigator.push(namedPage("home"));
        auto* dialog = new MessageDialog("Pesquisar artigo", "", {"Cancelar"});
        PageResult<QVariant> answer;
        // Dismissible on purpose: the tap further down would close the dialog if it reached it.
        auto asking = record(navigator.showDialog(dialog, true), &answer);
        NavigatorPage* camera = namedPage("camera");
        PageResult<QVariant> scanned;
        auto scanning = record(navigator.push(camera), &scanned);
        QVERIFY(!dialog->isVisibleTo(&navigator));
        // currentDialog() is null while dialogCount() is 1: a covered dialog is still open and
        // still counted, but it is not the current one.
        QCOMPARE(navigator.currentDialog(), nullptr);
        QCOMPARE(navigator.dialogCount(), 1);
        // A tap on the page is the page's, not a dismissal of the dialog under it.
        QTest::mouseClick(camera, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(navigator.dialogCount(), 1);
        camera->finish(QString("5601234567890"));
        POS_TRY_VERIFY(scanned.done());
        QCOMPARE(scanned.value(), QVariant(QString("5601234567890")));
        QVERIFY(dialog->isVisibleTo(&navigator));
        QCOMPARE(navigator.currentDialog(), dialog);
        // Finishing the page ends only the page's wait; the dialog comes back with its own
        // question still unanswered.
        QVERIFY(!answer.done());
        dialog->finish(0);
        POS_TRY_VERIFY(answer.done());
    }

    void dialogOfAReplacedPageStaysShown() {
        Navigator navigator;
        navigator.resize(800, 600);
        navigator.show();
        navigator.push(namedPage("workspace"));
        auto* dialog = new MessageDialog("Sessão terminada", "", {"OK"});
        PageResult<QVariant> answer;
        auto asking = record(navigator.showDialog(dialog, false), &answer);
        // Unlike a plain push, which covers an open dialog, replacing the whole stack leaves the
        // dialog on top of the new page, still waiting for its answer.
        navigator.pushAndRemoveAll(namedPage("login"));
        QVERIFY(dialog->isVisibleTo(&navigator));
        QCOMPARE(navigator.currentDialog(), dialog);
        dialog->finish(0);
        POS_TRY_VERIFY(answer.done());
    }

    void toolkitTextsFollowTheLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("German") << "de_DE"
                                << "Abbrechen";
        QTest::newRow("Portugal, served by the Brazilian file") << "pt_PT"
                                                                << "Cancelar";
        // Runs after the Portuguese row, so a translation left over from it would show up here as
        // "Cancelar".
        QTest::newRow("none for Faroese: Qt's English") << "fo_FO"
                                                        << "Cancel";
    }

    void toolkitTextsFollowTheLocale() {
        QFETCH(QString, locale);
        QFETCH(QString, cancel);
        ToolkitTranslations translations;
        translations.use(QLocale(locale));
        // translate returns the source text when no installed translator knows it, which is where
        // "Cancel" comes from.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    }

    // Pages and dialogs still open when the navigator goes end their waits
    // with no result; nothing a waiter opens then is shown. Under the leak
    // checker this also shows that no coroutine is left behind.
    void destroyedNavigatorEndsEveryWait() {
        // Held by pointer so that the test chooses the moment of destruction, while the results
        // and the flag outlive the navigator.
        auto navigator = std::make_unique<Navigator>();
        navigator->push(namedPage("home"));
        PageResult<QVariant> page;
        PageResult<QVariant> dialog;
        auto pageWait = record(navigator->push(namedPage("editor")), &page);
        auto dialogWait = record(navigator->showDialog(new NavigatorDialog), &dialog);
        bool first = false;
        // The lambda takes its pointers as parameters, not captures. Parameters are copied into
        // the coroutine's frame, while captures would die with the temporary lambda at the end of
        // this statement, before the coroutine resumes.
        auto reopening = [](Navigator* at, bool* first) -> QCoro::Task<> {
            co_await at->push(namedPage("first"));
            *first = true;
            // Reached while reset() is running, on a navigator that is being destroyed. This wait
            // has to end as well, or reopening would not be ready below.
            co_await at->push(namedPage("opened while going"));
        }(navigator.get(), &first);
        navigator.reset();
        // From here on plain QVERIFY is used: every wait must have ended inside reset(), without
        // help from the event loop.
        QVERIFY(first);
        QVERIFY(page.done());
        QVERIFY(!page.value().isValid());
        QVERIFY(dialog.done());
        QVERIFY(!dialog.value().isValid());
        QVERIFY(reopening.isReady());
    }

    void notificationShowsTheText() {
        Navigator navigator;
        navigator.resize(800, 600);
        navigator.show();
        navigator.showNotification("Bad state: Talão fechado.");
        QVERIFY(navigator.notificationBar()->isVisible());
        QCOMPARE(navigator.notificationBar()->text(), u"Bad state: Talão fechado.");
        // QRect::bottom() is the last row inside the rectangle, so a bar flush with the lower edge
        // of a 600 high navigator gives 599 and passes.
        QVERIFY(navigator.notificationBar()->geometry().bottom() < 600);
    }
};

// Supplies main() with the application object the widgets need. The moc include after it is
// required because a Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
