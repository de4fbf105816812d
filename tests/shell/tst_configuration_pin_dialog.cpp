/*
 * Drives the PIN dialogs with clicks and key presses inside a shown Navigator, and checks both
 * what the user sees and what the awaited task gives back. A typical test starts verify() or
 * create() through record(), which leaves the outcome in a PageResult, works the widgets by object
 * name, and ends with closedWith(). The in-memory stores are shared between the test and the
 * services it builds, so a test can plant a PIN or make the vault fail behind an open dialog.
 * Tests that depend on time install a ManualClock before they open the dialog and move it by hand.
 */
#include "i18n/pos_text.h"
#include "platform/memory_preference_store.h"
#include "platform/memory_secure_store.h"
#include "shell/configuration_pin_dialog.h"
#include "support/backstop.h"
#include "support/manual_clock.h"
#include "support/page_result.h"
#include "support/page_snapshot.h"
#include "support/task_outcome.h"
#include "ui/navigator.h"
#include "ui/pin_field.h"
#include "ui/pos_theme.h"
#include "ui/progress_ring.h"

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

const QString kPin = QStringLiteral("4821");

// A vault that answers only when the test's clock moves a second on, so that
// a dialog can be seen while it waits.
class SlowSecureStore final : public SecureStore {
  public:
    // Shares the wrapped store, so a test can save a PIN straight into the inner one without
    // waiting and still have the dialog read it slowly.
    explicit SlowSecureStore(std::shared_ptr<SecureStore> inner) : m_inner(std::move(inner)) {}

    int reads = 0;

    QCoro::Task<std::optional<QString>> read(QString key) override {
        // Counted before the wait, so a test sees a read as soon as it has started, not when it is
        // answered.
        ++reads;
        co_await delay(1s);
        co_return co_await m_inner->read(key);
    }
    QCoro::Task<> write(QString key, QString value) override {
        co_await delay(1s);
        co_await m_inner->write(key, value);
    }
    QCoro::Task<> remove(QString key) override {
        co_await delay(1s);
        co_await m_inner->remove(key);
    }

  private:
    std::shared_ptr<SecureStore> m_inner;
};

// The expected error texts are written out in Portuguese, so the tests that compare them fix the
// language here.
PosText portuguese() {
    return PosText::fromCode(QStringLiteral("pt-PT"));
}

}  // namespace

// Qt Test finds the private slots through the meta-object: each runs as a test between init() and
// cleanup(), and one with a _data partner runs once for each row. Q_OBJECT in a .cpp is also why
// the .moc is included at the end.
class TestConfigurationPinDialog : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<Navigator> m_navigator;
    NavigatorPage* m_screen = nullptr;
    std::shared_ptr<MemoryPreferenceStore> m_preferences;
    std::shared_ptr<MemorySecureStore> m_secrets;

    // Builds a new service at each call. The one that stores a PIN and the one the dialog checks
    // it with have only the two stores in common.
    ConfigurationPinService service() const { return {m_preferences, m_secrets}; }

    // Looked up afresh each time. The helpers below use the result without a null check, so call
    // them only while a dialog is open.
    NavigatorDialog* dialog() const { return m_navigator->currentDialog(); }

    QPushButton* button(const QString& name) const {
        auto* found = dialog()->findChild<QPushButton*>(name);
        if (!found) {
            // QVERIFY cannot be used in a function that returns a value, so a missing button ends
            // the whole run and names itself.
            qFatal("no button %s", qPrintable(name));
        }
        return found;
    }

    // Clicks one keypad button for each character: '>' is the action key, '<' erases, and anything
    // else is appended to "pinKey". So "12>" clicks pinKey1, pinKey2 and pinKeyAction, while a
    // character that has no button ends in button()'s qFatal.
    void tap(const QString& keys) const {
        for (const QChar key : keys) {
            QTest::mouseClick(button(key == u'>'   ? QStringLiteral("pinKeyAction")
                                     : key == u'<' ? QStringLiteral("pinKeyErase")
                                                   : QStringLiteral("pinKey") + key),
                              Qt::LeftButton);
        }
    }

    // Gives the characters really typed, since text() is not masked by the password echo. Without
    // a name the whole dialog is searched, which suits the one input of the verify dialog; the
    // create dialog has two, so name the PinField there.
    QString fieldText(const char* field = nullptr) const {
        // The cast gives both branches a common type: a PinField pointer and a NavigatorDialog
        // pointer do not convert to each other.
        const QWidget* holder = field ? dialog()->findChild<PinField*>(QString::fromLatin1(field))
                                      : static_cast<QWidget*>(dialog());
        return holder->findChild<QLineEdit*>(QStringLiteral("pinInput"))->text();
    }

    QString error() const {
        return dialog()->findChild<QLabel*>(QStringLiteral("pinError"))->text();
    }

    void confirm() const {
        QTest::mouseClick(button(QStringLiteral("pinConfirm")), Qt::LeftButton);
    }

    // Waits for the task to finish before it reads the value, as the short-circuit keeps value()
    // from being called on an unfinished answer. It also requires that no dialog is left on the
    // navigator.
    bool closedWith(const PageResult<bool>& answer, bool expected) const {
        return waitUntil([&] { return answer.done(); }) && answer.value() == expected &&
               m_navigator->dialogCount() == 0;
    }

  private slots:
    // New stores for each test, so that no PIN, failed count or failure switch carries over to the
    // next one.
    void init() {
        m_preferences = std::make_shared<MemoryPreferenceStore>();
        m_secrets = std::make_shared<MemorySecureStore>();
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(480, 800);
        m_navigator->show();
        m_screen = new NavigatorPage;
        m_navigator->push(m_screen);
        // Focus, visibility and pixel checks need the window on screen, so no test begins before
        // it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get(), kBackstopMs));
    }

    void cleanup() { m_navigator.reset(); }

    void rightPinOnTheKeypadUnlocks() {
        POS_AWAIT(service().setPin(kPin));
        PageResult<bool> answer;
        auto task =
            record(ConfigurationPinDialog::verify(m_screen, service(), portuguese()), &answer);
        QCOMPARE(dialog()->objectName(), u"verifyPinDialog");
        QVERIFY(dialog()->width() <= 320);
        // Covers cancel and confirm as well as the keypad: each button in the dialog must be at
        // least 44 by 44.
        for (const auto* key : dialog()->findChildren<QPushButton*>()) {
            QVERIFY2(key->height() >= 44 && key->width() >= 44, qPrintable(key->objectName()));
        }
        tap(kPin);
        QCOMPARE(fieldText().size(), 4);
        confirm();
        QVERIFY(closedWith(answer, true));
    }

    void keypadAndKeyboardTypeDigitsOnly() {
        PageResult<bool> answer;
        auto task =
            record(ConfigurationPinDialog::verify(m_screen, service(), portuguese()), &answer);
        auto* input = dialog()->findChild<QLineEdit*>(QStringLiteral("pinInput"));
        QCOMPARE(input->echoMode(), QLineEdit::Password);
        QVERIFY(input->hasFocus());
        // Five digits are tapped and the fifth is dropped, so the field stays at 1234.
        tap(QStringLiteral("12345"));
        QCOMPARE(fieldText(), u"1234");
        // The four dots stand in the middle of the field (the cursor aside).
        input->clearFocus();
        const QImage dots = input->grab().toImage();
        // The bounds start crossed over. If no dark pixel is found they stay so, and the right >
        // left check fails instead of an empty field passing as centred.
        int left = dots.width();
        int right = -1;
        // Leaves out the outer 4 pixels on each side, so that a frame drawn there is not taken for
        // a dot.
        for (int y = 4; y < dots.height() - 4; ++y) {
            for (int x = 4; x < dots.width() - 4; ++x) {
                if (qGray(dots.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        QVERIFY(right > left);
        // Compares the middle of the dark span with the middle of the image and allows 2 pixels
        // for rounding. Dots from 81 to 121 in a width of 200 give 101 against 100, which passes.
        QVERIFY2(qAbs((left + right) / 2 - dots.width() / 2) <= 2,
                 qPrintable(QStringLiteral("%1..%2 of %3").arg(left).arg(right).arg(dots.width())));
        QVERIFY(!saveSnapshot(m_navigator.get(), m_navigator->size(), "pin_dots").isEmpty());
        input->setFocus();
        // Two erasures take 1234 back to 12, then the 9 makes 129.
        tap(QStringLiteral("<<9"));
        QCOMPARE(fieldText(), u"129");
        input->clear();
        // The letters, the dash and the blank are dropped one by one and do not end the input. The
        // digits left are 1, 2, 3, 4 and 5, and the 5 no longer fits.
        QTest::keyClicks(input, QStringLiteral("1a2-b3 45"));
        QCOMPARE(fieldText(), u"1234");
        QTest::mouseClick(button(QStringLiteral("pinCancel")), Qt::LeftButton);
        QVERIFY(closedWith(answer, false));
    }

    void refusalsKeepTheDialogOpen_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pinStored");
        QTest::addColumn<bool>("vaultFails");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong PIN") << "1111" << true << false << "PIN incorreto.";
        // With no PIN stored the user reads the same words as after a wrong one.
        QTest::newRow("no PIN stored") << "4821" << false << false << "PIN incorreto.";
        // The form is checked before anything is asked: a broken vault stays unseen.
        QTest::newRow("three digits")
            << "482" << true << true << "O PIN deve ter exatamente 4 dígitos.";
        // The right PIN is typed, so only the failed read can lead to this message.
        QTest::newRow("vault fails")
            << "4821" << true << true << "Erro ao processar resposta do servidor";
    }

    void refusalsKeepTheDialogOpen() {
        QFETCH(QString, typed);
        QFETCH(bool, pinStored);
        QFETCH(bool, vaultFails);
        QFETCH(QString, expected);
        if (pinStored) {
            POS_AWAIT(service().setPin(kPin));
        }
        // Switched on after the PIN is stored, so that the failure meets the dialog's own reads.
        m_secrets->failReads = vaultFails;
        PageResult<bool> answer;
        auto task =
            record(ConfigurationPinDialog::verify(m_screen, service(), portuguese()), &answer);
        tap(typed + u'>');  // the keypad's done key submits
        POS_TRY_COMPARE(error(), expected);
        // Both buttons must work again after a refusal, or the user could neither retry nor leave.
        QVERIFY(button(QStringLiteral("pinCancel"))->isEnabled());
        QVERIFY(button(QStringLiteral("pinConfirm"))->isEnabled());
        QCOMPARE(m_navigator->dialogCount(), 1);
        // A tap outside the card does not close it.
        QTest::mouseClick(dialog()->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(m_navigator->dialogCount(), 1);
        QTest::mouseClick(button(QStringLiteral("pinCancel")), Qt::LeftButton);
        QVERIFY(closedWith(answer, false));
    }

    void lockShowsTheSecondsLeft() {
        ManualClock clock;
        ScopedClock scoped(clock);
        POS_AWAIT(service().setPin(kPin));
        PageResult<bool> answer;
        auto task =
            record(ConfigurationPinDialog::verify(m_screen, service(), portuguese()), &answer);
        // Four wrong tries are refused plainly and the fifth, below, brings the lock. The field
        // must be emptied each time: it holds four digits at most, so leftovers would keep the
        // next PIN out.
        for (int attempt = 1; attempt <= 4; ++attempt) {
            tap(QStringLiteral("1111"));
            confirm();
            POS_TRY_COMPARE(error(), u"PIN incorreto.");
            QCOMPARE(fieldText(), QString());
        }
        tap(QStringLiteral("1111"));
        confirm();
        POS_TRY_COMPARE(error(), u"Aguarde 30 segundos antes de tentar novamente.");
        QCOMPARE(fieldText(), QString());

        // 30 s less 20.5 s leaves 9.5 s, shown as 9: the seconds are rounded down.
        clock.advance(20500ms);
        tap(kPin);
        confirm();
        POS_TRY_COMPARE(error(), u"Aguarde 9 segundos antes de tentar novamente.");
        // Now 0.1 s is left. Rounded down that would read 0, but a running lock shows at least 1.
        // The sum also shows that the try made in between did not lengthen the lock.
        clock.advance(9400ms);
        tap(kPin);
        confirm();
        POS_TRY_COMPARE(error(), u"Aguarde 1 segundos antes de tentar novamente.");

        // The clock set back two days: still one lock at most.
        clock.set(clock.now().local.addDays(-2));
        tap(kPin);
        confirm();
        POS_TRY_COMPARE(error(), u"Aguarde 30 segundos antes de tentar novamente.");
        clock.advance(30s);
        tap(kPin);
        confirm();
        QVERIFY(closedWith(answer, true));
    }

    void busyWhileTheVaultAnswers() {
        ManualClock clock;
        ScopedClock scoped(clock);
        POS_AWAIT(service().setPin(kPin));
        // The PIN above went into m_secrets directly. Only the dialog goes through the slow store,
        // so its count holds the dialog's reads alone.
        auto slow = std::make_shared<SlowSecureStore>(m_secrets);
        PageResult<bool> answer;
        auto task = record(
            ConfigurationPinDialog::verify(m_screen, {m_preferences, slow}, portuguese()), &answer);
        tap(kPin);
        confirm();
        QCOMPARE(slow->reads, 1);
        QVERIFY(!button(QStringLiteral("pinCancel"))->isEnabled());
        QVERIFY(!button(QStringLiteral("pinConfirm"))->isEnabled());
        // While busy the confirm button loses its label and the progress ring is shown.
        QVERIFY(button(QStringLiteral("pinConfirm"))->text().isEmpty());
        QVERIFY(dialog()->findChild<ProgressRing*>()->isVisible());
        tap(QStringLiteral(">"));  // a second submit while busy is ignored
        QCOMPARE(slow->reads, 1);
        // The vault is read twice, the second time only after the first answer, so each read gets
        // a second of its own.
        clock.advance(1s);
        clock.advance(1s);
        QVERIFY(closedWith(answer, true));
        QCOMPARE(slow->reads, 2);
    }

    void dialogClosedWhileBusyDoesNothingMore() {
        ManualClock clock;
        ScopedClock scoped(clock);
        POS_AWAIT(service().setPin(kPin));
        auto slow = std::make_shared<SlowSecureStore>(m_secrets);
        PageResult<bool> answer;
        auto task = record(
            ConfigurationPinDialog::verify(m_screen, {m_preferences, slow}, portuguese()), &answer);
        tap(QStringLiteral("1111"));
        confirm();
        // A QPointer turns null when its object is destroyed, which lets the test see the dialog
        // go while the vault read is still waiting.
        const QPointer<NavigatorDialog> closed = dialog();
        m_navigator->closeDialog(dialog());
        // The caller gets false although the clock has not moved: closing does not wait for the
        // vault.
        QVERIFY(closedWith(answer, false));
        POS_TRY_VERIFY(closed.isNull());  // the check goes on past its dialog
        clock.advance(1s);
        clock.advance(1s);
        // The wrong PIN is still counted after its dialog has gone, so closing early does not save
        // an attempt.
        QCOMPARE(m_preferences->getInt(ConfigurationPinService::kFailedKey), 1);
    }

    void newPinTypedTwiceIsStored() {
        PageResult<bool> answer;
        auto task =
            record(ConfigurationPinDialog::create(m_screen, service(), portuguese()), &answer);
        QCOMPARE(dialog()->objectName(), u"createPinDialog");
        QVERIFY(dialog()->width() <= 320);
        // The action key of the first field moves on to the second.
        tap(QStringLiteral("2468>"));
        QCOMPARE(fieldText("newPin"), u"2468");
        QVERIFY(dialog()->findChild<PinField*>(QStringLiteral("confirmPin"))->input()->hasFocus());
        tap(QStringLiteral("2468"));
        QCOMPARE(fieldText("confirmPin"), u"2468");
        confirm();
        QVERIFY(closedWith(answer, true));
        // Asked of a new service, so the PIN must have reached the stores and not just the dialog.
        QCOMPARE(POS_AWAIT(service().verify(QStringLiteral("2468"))).status,
                 ConfigurationPinStatus::valid);
    }

    void newPinRefusals_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("vaultFails");
        QTest::addColumn<QString>("expected");
        // Too short and also unequal: the length is reported first.
        QTest::newRow("short first")
            << "12>1234" << false << "O PIN deve ter exatamente 4 dígitos.";
        QTest::newRow("mismatch") << "1234>4321" << false << "Os PIN não coincidem.";
        // The first PIN is well formed here, so a short second one counts as a mismatch and not as
        // a length error.
        QTest::newRow("second short") << "1234>12" << false << "Os PIN não coincidem.";
        QTest::newRow("vault fails")
            << "1234>1234" << true << "Erro ao processar resposta do servidor";
    }

    void newPinRefusals() {
        QFETCH(QString, keys);
        QFETCH(bool, vaultFails);
        QFETCH(QString, expected);
        m_secrets->failWrites = vaultFails;
        PageResult<bool> answer;
        auto task =
            record(ConfigurationPinDialog::create(m_screen, service(), portuguese()), &answer);
        tap(keys);
        confirm();
        POS_TRY_COMPARE(error(), expected);
        QCOMPARE(m_navigator->dialogCount(), 1);
        QTest::mouseClick(button(QStringLiteral("pinCancel")), Qt::LeftButton);
        QVERIFY(closedWith(answer, false));
        // A refused or failed creation must leave nothing behind in either store, also when it was
        // the vault that refused the write.
        QVERIFY(m_secrets->values().isEmpty());
        QVERIFY(m_preferences->values().isEmpty());
    }

    void textsFollowTheGivenLanguage_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("en-GB") << QStringLiteral("en-GB") << QStringLiteral("Cancel");
        QTest::newRow("de-DE") << QStringLiteral("de-DE") << QStringLiteral("Abbrechen");
        QTest::newRow("pt-PT") << QStringLiteral("pt-PT") << QStringLiteral("Cancelar");
        QTest::newRow("nl-NL") << QStringLiteral("nl-NL") << QStringLiteral("Annuleren");
        // No settings table in Arabic: the dialog is Portuguese, its cancel too.
        QTest::newRow("ar") << QStringLiteral("ar") << QStringLiteral("Cancelar");
        QTest::newRow("ja") << QStringLiteral("ja") << QStringLiteral("Cancelar");
    }

    // Whatever language the toolkit was installed in: the one the dialog's
    // texts are shown in.
    void textsFollowTheGivenLanguage() {
        QFETCH(QString, code);
        QFETCH(QString, cancel);
        const PosText text = PosText::fromCode(code);
        PageResult<bool> answer;
        auto task = record(ConfigurationPinDialog::verify(m_screen, service(), text), &answer);
        // Title and confirm are compared with what the same PosText returns, so these two would
        // pass in any fallback language. The written-out cancel text is what pins the language
        // really shown.
        QCOMPARE(dialog()->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
                 text.config("enterPinTitle"));
        QCOMPARE(button(QStringLiteral("pinConfirm"))->text(), text.config("confirm"));
        QCOMPARE(button(QStringLiteral("pinCancel"))->text(), cancel);
        tap(QStringLiteral("12>"));
        // Compared without waiting: the form check has to show its message before the tap returns.
        QCOMPARE(error(), text.config("pinFourDigits"));
        QTest::mouseClick(button(QStringLiteral("pinCancel")), Qt::LeftButton);
        QVERIFY(closedWith(answer, false));
    }

    // Right to left, as the frame sets it for Arabic, in the application's
    // look: the dialog mirrors, its keypad keeps 1-2-3 from the left.
    void rightToLeftScreenshot() {
        QVERIFY(PosTheme::apply(*qApp));
        QApplication::setLayoutDirection(Qt::RightToLeft);
        // Restores the direction on every way out, including the early return of a failed QVERIFY.
        // It is set for the whole application, so later tests would otherwise run mirrored.
        const auto leftToRight =
            qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        PageResult<bool> answer;
        auto task =
            record(ConfigurationPinDialog::create(m_screen, service(), PosText::fromCode(u"ar"_s)),
                   &answer);
        tap(QStringLiteral("12>"));
        // Maps to dialog coordinates, because x() alone is relative to the parent and buttons in
        // different containers could not be compared.
        const auto x = [this](const QString& name) {
            return button(name)->mapTo(dialog(), QPoint()).x();
        };
        QVERIFY(x(u"pinKey1"_s) < x(u"pinKey2"_s) && x(u"pinKey2"_s) < x(u"pinKey3"_s));
        // The buttons under the keypad follow the interface: confirm leads on the left.
        QVERIFY(x(u"pinConfirm"_s) < x(u"pinCancel"_s));
        QVERIFY(!saveSnapshot(m_navigator.get(), m_navigator->size(), "pin_dialog_rtl").isEmpty());
        QTest::mouseClick(button(QStringLiteral("pinCancel")), Qt::LeftButton);
        QVERIFY(closedWith(answer, false));
    }

    // With no navigator around the given widget, or no widget at all, the task throws StateError.
    // It does not answer false, which would look like a cancel.
    void placeOutsideAWindowIsAnError() {
        QWidget loose;
        QVERIFY(taskThrows<StateError>(
            ConfigurationPinDialog::verify(&loose, service(), portuguese())));
        QVERIFY(taskThrows<StateError>(
            ConfigurationPinDialog::create(nullptr, service(), portuguese())));
    }
};

// Widgets need a QApplication, which this form of the macro sets up.
QTEST_MAIN(TestConfigurationPinDialog)
#include "tst_configuration_pin_dialog.moc"
