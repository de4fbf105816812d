// The sales screen: what it keeps of the user's typing across the
// workspace's redraws, its keypad hint and command box, its layout per kind,
// and screenshots of the whole workspace against the test back office.
#include "foundation/edge_runner.h"
#include "sales/classic_pos_screen.h"
#include "sales/classic_workspace.h"
#include "support/back_office_actions.h"
#include "support/backstop.h"
#include "support/drawn_runs.h"
#include "support/manual_animation_clock.h"
#include "support/manual_clock.h"
#include "support/page_snapshot.h"
#include "support/signed_in_back_office.h"
#include "ui/classic_button.h"
#include "ui/classic_canvas.h"
#include "ui/classic_label.h"
#include "ui/classic_theme.h"
#include "ui/message_dialog.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <chrono>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Lets PosTerminal travel in a QVariant, which is how the test table of screenshots_data holds its
// kind column and QFETCH reads it back. The macro specialises a template of Qt's, so it has to
// stand at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(PosTerminal)

namespace {

// Inputs of a screen with table 5 active and a user signed in. The two callbacks are set to empty
// bodies; a test that watches a callback puts its own in place. Each call returns a fresh value,
// so a test can change its copy and pass it to setInputs again.
ClassicPosInputs tableInputs() {
    ClassicPosInputs in;
    in.activeMesa = u"5"_s;
    in.paddedMesa = u"05"_s;
    in.user = u"ana"_s;
    in.onChoosePosition = [] {};
    in.onEditVat = [] {};
    return in;
}

// Inputs of a terminal that works by command. No table is active here, which typingACommand relies
// on: the keypad's digits then go to the command box. It also leaves onChoosePosition unset,
// unlike tableInputs.
ClassicPosInputs commandInputs() {
    ClassicPosInputs in;
    in.positionLabel = u"Comanda"_s;
    in.onEditVat = [] {};
    return in;
}

// Three lines with two properties the tests lean on: the first and third share the reference CAFE,
// so selecting it must mark both, and the second has two detail lines parted by a newline, so its
// row is taller than the usual 18.
QList<ClassicTicketLine> someLines() {
    return {{u"CAFE"_s, u"Café"_s, QString(), u"2"_s, 1.6},
            {u"TOSTA"_s, u"Tosta mista"_s, u"Sem manteiga\nBem passada"_s, u"1"_s, 3.5},
            {u"CAFE"_s, u"Café"_s, QString(), u"1"_s, 0.8}};
}

// Lines R0, R1 and so on, each with its own reference and no detail, so each row is 18 high. A
// longer list begins with the same lines as a shorter one: going from numberedLines(9) to
// numberedLines(21) reads as twelve lines added at the end. A count of 0 gives an empty ticket.
QList<ClassicTicketLine> numberedLines(int count) {
    QList<ClassicTicketLine> lines;
    for (int i = 0; i < count; ++i) {
        lines.append({u"R%1"_s.arg(i), u"Artigo %1"_s.arg(i), QString(), u"1"_s, 1});
    }
    return lines;
}

// Encodes a white 160 x 160 picture with a filled disc of the colour, 120 across, about 11300
// pixels of it. The flat disc keeps the colour countable by inkOf after the screen has scaled the
// picture.
QByteArray png(const QColor& colour) {
    QImage image(160, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(20, 20, 120, 120));
    // The painter has to let go of the image before it is encoded; its destructor would run only
    // after the save below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The pixels of the picture near the colour: a drawn article picture holds
// thousands, a screen without it none.
int inkOf(const QImage& picture, const QColor& colour) {
    int near = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor seen = picture.pixelColor(x, y);
            // A pixel counts when each of its channels is less than 24 away, which leaves room for
            // scaling and smoothed edges. For a red of 192 that is 169 to 215; one channel outside
            // its band is enough to leave the pixel out.
            near += std::abs(seen.red() - colour.red()) < 24 &&
                            std::abs(seen.green() - colour.green()) < 24 &&
                            std::abs(seen.blue() - colour.blue()) < 24
                        ? 1
                        : 0;
        }
    }
    return near;
}
// How much of a colour proves that a picture is drawn: enough to rule out a few stray pixels, and
// far below what a disc gives. The screenshots test asks for more than this of each of two
// colours.
constexpr int kPictureInk = 200;

}  // namespace

// Qt Test runs each private slot as a test, once per row of the slot named alike with _data.
// initTestCase runs once before them and cleanup after each row. Most tests build a
// ClassicPosScreen or its state alone and feed it inputs; the last one drives a whole workspace
// against a local server. The class has no fields, so what tests could pass on to each other is
// application-wide state, such as the layout direction.
class TstClassicPosScreen : public QObject {
    Q_OBJECT

    template <typename T>
    static T* child(QWidget* parent, const QString& name) {
        // The lookup needs both the object name and the type to match, and gives null otherwise.
        // Callers use the result straight away, so the warning puts the name in the log before a
        // null pointer ends the run.
        T* found = parent->findChild<T*>(name);
        if (!found) {
            qWarning("no child %s", qPrintable(name));
        }
        return found;
    }
    static QRectF placeOf(ClassicPosScreen& screen, const QString& name) {
        // The place in the canvas's design coordinates, which lets tests compare with fixed
        // numbers such as 436 even when the screen was never resized or shown. At 970 x 600 these
        // coordinates are also the pixels of the window, and several tests use them to read a
        // picture.
        return screen.canvas()->designRect(screen.findChild<QWidget*>(name));
    }

  private slots:
    void initTestCase() {
        qRegisterMetaType<PosTerminal>();
        // Theme and fonts come before any screen is made, since the tests measure text and compare
        // colours. A QVERIFY that fails in initTestCase stops the whole run, so no test goes on
        // with fallback fonts.
        QVERIFY(PosTheme::apply(*qApp));
        QVERIFY(ClassicTheme::registerFonts());
        // Test mode has to be on before the location below is asked for: it redirects the standard
        // paths to a test folder. With the order swapped, the recursive removal would hit the
        // folder of a real installation. Emptying it keeps files left by an earlier run from
        // reaching this one.
        QStandardPaths::setTestModeEnabled(true);
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
             u"/pos_product_images_v1"_s)
            .removeRecursively();
    }

    // linesKeepTheirCells turns the direction of the whole application. A failed check returns
    // from its test at once, so a reset at the end of that test could be skipped; cleanup runs
    // after each row, failed or not.
    void cleanup() { QApplication::setLayoutDirection(Qt::LeftToRight); }

    void keypadHintsAndTheirTimer() {
        // The clock and its installation are declared before the state, so they are in place when
        // the state first starts a timer and are destroyed after it.
        ManualClock clock;
        ScopedClock installed(clock);
        ClassicPosScreenState state(tableInputs());
        QStringList hints;
        // Each press moves the keypad to its next field and shows that field's hint. Starting from
        // quantity the hints run Valor, Desconto, Quantidade, and the fourth press comes round to
        // Valor. The 1000 ms between presses is shorter than a hint's life of 1400 ms, so each new
        // hint replaces one that is still up.
        for (int i = 0; i < 4; ++i) {
            state.action(u"KeyPad"_s);
            // A hint that failed to show becomes an empty string, which the comparison of the
            // lists below then reports at its place.
            hints.append(state.hint().value_or(QString()));
            clock.advance(1000ms);
        }
        QCOMPARE(hints, (QStringList{u"KeyPad: Valor"_s, u"KeyPad: Desconto"_s,
                                     u"KeyPad: Quantidade"_s, u"KeyPad: Valor"_s}));
        // "*" shows the hint of the field it moves to and keeps the remembered one.
        const ClassicField remembered = state.keypad().lastSelectedField();
        state.action(u"*"_s);
        QCOMPARE(state.hint(), std::optional<QString>(
                                   ClassicPosScreenState::hintFor(state.keypad().activeField())));
        QCOMPARE(state.keypad().lastSelectedField(), remembered);
        // This also proves that a new hint restarts the timer. The last KeyPad press came at 3000
        // ms and "*" at 4000; the earlier hint would have ended at 4400, yet one must still be up
        // at 5399 and go at 5400.
        clock.advance(1399ms);
        // Gives a timer that fired too early the chance to deliver its change, so the check on the
        // next line cannot pass merely because an event was still waiting.
        QCoreApplication::processEvents();
        QVERIFY(state.hint().has_value());
        clock.advance(1ms);
        POS_TRY_COMPARE(state.hint(), std::nullopt);
    }

    void typingACommand() {
        ClassicPosScreenState state(commandInputs());
        QVERIFY(state._typingCommand());
        // With no active command and nothing typed, the position reads "00". The digits that
        // follow are added behind it, so 5 and 7 give "0057".
        QCOMPARE(state.position(), u"00"_s);
        const QStringList& keys = ClassicPosScreenState::keyLabels();
        // pressKey takes a position in keyLabels, not a character, so the label is looked up
        // first. The test then holds whatever the order of the keys.
        state.pressKey(int(keys.indexOf(u"5"_s)));
        state.pressKey(int(keys.indexOf(u"7"_s)));
        QCOMPARE(state.position(), u"0057"_s);
        // The digits went to the command box alone; the keypad's quantity must not have taken them
        // as well.
        QCOMPARE(state.keypad().value(ClassicField::quantity), QString());
        // C empties the box entirely and does not bring back "00", so the digits typed next start
        // without leading zeros.
        state.pressKey(int(keys.indexOf(u"C"_s)));
        QCOMPARE(state.position(), QString());
        // Seven digits into an empty box: the seventh is dropped and the first six stay, which
        // sets the length limit at six.
        for (const QString& digit : {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s}) {
            state.pressKey(int(keys.indexOf(digit)));
        }
        QCOMPARE(state.position(), u"123456"_s);
        QStringList submitted;
        ClassicPosInputs active = commandInputs();
        active.onPositionSubmitted = [&](const QString& text) { submitted.append(text); };
        state.setInputs(active);
        // Text set whole is filtered like typed keys: the letter falls out of "12a3" and the
        // callback gets "123". The list compared on the next line also shows that it was called
        // exactly once.
        state._setPositionText(u"12a3"_s, true);
        QCOMPARE(submitted, QStringList{u"123"_s});
        // With an active command the digits go to the keypad.
        active.activeMesa = u"123"_s;
        active.paddedMesa = u"123"_s;
        // The same state object goes from typing a command to having one active purely through its
        // inputs. From here on the box shows the active command and key 4 lands in the keypad's
        // quantity.
        state.setInputs(active);
        QVERIFY(!state._typingCommand());
        state.pressKey(int(keys.indexOf(u"4"_s)));
        QCOMPARE(state.keypad().value(ClassicField::quantity), u"4"_s);
        QCOMPARE(state.position(), u"123"_s);
    }

    // The workspace hands in new inputs at each redraw, so the state has to tell a redraw of the
    // same table from a change of table. The first must keep the typed reference, the keypad's
    // quantity and the selected line; the second must clear the three of them.
    void aNewTableClearsWhatWasTyped() {
        ClassicPosScreen screen(tableInputs());
        ClassicPosScreenState& state = screen.state();
        auto* reference = child<QLineEdit>(&screen, u"reference-input"_s);
        QTest::keyClicks(reference, u"TOSTA"_s);
        QCOMPARE(state.keypad().value(ClassicField::reference), u"TOSTA"_s);
        state.keypad().press(u"3"_s);
        state.selectLine(u"CAFE"_s);
        // The inputs for the same table differ in the error alone, as after a refused change. What
        // the user typed has to outlive it, so that the entry can be tried again.
        ClassicPosInputs same = tableInputs();
        same.error = u"Bad state: falhou"_s;
        screen.setInputs(same);
        QCOMPARE(state.keypad().value(ClassicField::quantity), u"3"_s);
        QCOMPARE(reference->text(), u"TOSTA"_s);
        QCOMPARE(state.selectedReference(), std::optional<QString>(u"CAFE"_s));
        ClassicPosInputs other = tableInputs();
        other.activeMesa = u"7"_s;
        other.paddedMesa = u"07"_s;
        screen.setInputs(other);
        // Going from table 5 to 7 clears the state and the text in the input widget too. If the
        // widget kept its text, the user would see a reference that the keypad no longer holds.
        QCOMPARE(state.keypad().value(ClassicField::quantity), QString());
        QCOMPARE(reference->text(), QString());
        QCOMPARE(state.selectedReference(), std::nullopt);
        QCOMPARE(state.position(), u"07"_s);
    }

    void whileBusyKeysAreInertButFieldsSelect() {
        ManualClock clock;
        ScopedClock installed(clock);
        // Declared before the screen, because the callback writes to it by reference and the
        // screen holds that callback until it is destroyed.
        QStringList actions;
        ClassicPosInputs in = tableInputs();
        in.busy = true;
        in.onAction = [&](const QString& label, ClassicKeypad&, const QString&) {
            actions.append(label);
        };
        ClassicPosScreen screen(in);
        screen.resize(970, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen, kBackstopMs));
        QVERIFY(!child<ClassicButton>(&screen, u"key-1"_s)->hasAction());
        QVERIFY(!child<ClassicButton>(&screen, u"Inserir"_s)->hasAction());
        // Busy is checked on two levels: clicks on the buttons, then direct calls to the state.
        // The state must refuse by itself as well, since not each way into it goes through a
        // button.
        QTest::mouseClick(child<QWidget>(&screen, u"key-1"_s), Qt::LeftButton);
        QTest::mouseClick(child<QWidget>(&screen, u"Inserir"_s), Qt::LeftButton);
        screen.state().pressKey(0);
        screen.state().action(u"Outros"_s);
        QCOMPARE(screen.state().keypad().value(ClassicField::quantity), QString());
        QCOMPARE(actions, QStringList());
        // The value field is made active first, so that the click on the quantity label causes a
        // change that can be seen. Without this line quantity might already be active and the
        // check would pass with a dead label.
        screen.state().keypad().select(ClassicField::value);
        QTest::mouseClick(child<QWidget>(&screen, u"label-quantity"_s), Qt::LeftButton);
        QCOMPARE(screen.state().keypad().activeField(), ClassicField::quantity);
        QCOMPARE(screen.state().hint(), std::optional<QString>(u"KeyPad: Quantidade"_s));
        // isVisible is true only when the window itself is shown, which is one reason why this
        // test shows the screen and does not just build it.
        QVERIFY(child<QWidget>(&screen, u"busyBar"_s)->isVisible());
        // Once idle, the keys work and the actions reach the workspace.
        in.busy = false;
        // The same inputs with busy turned off go to the same screen, so this checks that the
        // buttons get their actions back, not just that a new screen has them.
        screen.setInputs(in);
        QTest::mouseClick(child<QWidget>(&screen, u"Outros"_s), Qt::LeftButton);
        QCOMPARE(actions, QStringList{u"Outros"_s});
        QVERIFY(!child<QWidget>(&screen, u"busyBar"_s)->isVisible());
        // The hint shown while busy goes as any other; its timer ends with the test.
        clock.advance(std::chrono::milliseconds(ClassicPosScreenState::kHintMs));
        QCOMPARE(screen.state().hint(), std::nullopt);
    }

    void layoutFollowsTheTicket() {
        ClassicPosInputs in = tableInputs();
        // A user name made of blanks counts as none, and the header falls back to "POS".
        in.user = u"  "_s;
        ClassicPosScreen screen(in);
        QCOMPARE(child<ClassicLabel>(&screen, u"headerUser"_s)->text(), u"POS"_s);
        // With an empty ticket the totals sit at 299, close under the header; once there are lines
        // they move down to 436 to make room for the list. Amounts that were not given stay blank.
        QCOMPARE(placeOf(screen, u"netCaption"_s).top(), 299.0);
        QCOMPARE(child<ClassicLabel>(&screen, u"net"_s)->text(), QString());
        QCOMPARE(child<ClassicLabel>(&screen, u"total"_s)->text(), QString());
        QVERIFY(child<ClassicLabel>(&screen, u"netCaption"_s)->text() == u"Sub Total");
        in.lines = someLines();
        in.net = 4.8;
        // A tax that is not known shows as blank, not as 0,00. Net and total are set beside it to
        // show that each amount is judged by itself.
        in.tax = std::nullopt;
        in.total = 1234.5;
        screen.setInputs(in);
        QCOMPARE(placeOf(screen, u"netCaption"_s).top(), 436.0);
        QCOMPARE(placeOf(screen, u"total"_s).top(), 436.0 + 52);
        QCOMPARE(child<ClassicLabel>(&screen, u"net"_s)->text(), u"4,80"_s);
        QCOMPARE(child<ClassicLabel>(&screen, u"tax"_s)->text(), QString());
        // Amounts have two decimals and a decimal comma, and no separator for thousands: 1234.5
        // reads "1234,50".
        QCOMPARE(child<ClassicLabel>(&screen, u"total"_s)->text(), u"1234,50"_s);
        QCOMPARE(placeOf(screen, u"choose-position"_s), QRectF(81, 90, 52, 25));
    }

    // One row for each combination in use: no position label for mesaZero, fewer controls for
    // entryOnly, and neither flag for the counter. The label column does not reach the screen
    // itself; it picks which of the two input builders the test starts from.
    void kindsHideTheirControls_data() {
        QTest::addColumn<bool>("mesaZero");
        QTest::addColumn<bool>("entryOnly");
        QTest::addColumn<QString>("label");
        QTest::newRow("mesaZero") << true << false << "Posição";
        QTest::newRow("restaurante2") << false << true << "Posição";
        QTest::newRow("balcao") << false << false << "Comanda";
    }
    void kindsHideTheirControls() {
        QFETCH(bool, mesaZero);
        QFETCH(bool, entryOnly);
        QFETCH(QString, label);
        ClassicPosInputs in = label == u"Comanda" ? commandInputs() : tableInputs();
        in.mesaZero = mesaZero;
        in.entryOnly = entryOnly;
        ClassicPosScreen screen(in);
        // The first four controls are not created at all when their kind has no use for them, so
        // findChild is used directly: the child helper would warn about an absence that is
        // expected. key-Quick differs, as it exists in each kind and is merely hidden. isVisibleTo
        // answers for it without the screen being shown.
        QCOMPARE(screen.findChild<QWidget*>(u"positionLabel"_s) != nullptr, !mesaZero);
        QCOMPARE(screen.findChild<QWidget*>(u"customerBox"_s) != nullptr, !entryOnly);
        QCOMPARE(screen.findChild<QWidget*>(u"Entidades"_s) != nullptr, !entryOnly);
        QCOMPARE(screen.findChild<QWidget*>(u"scrollUp"_s) != nullptr, !entryOnly);
        QCOMPARE(screen.findChild<QWidget*>(u"key-Quick"_s)->isVisibleTo(&screen), !entryOnly);
        if (label == u"Comanda") {
            QCOMPARE(placeOf(screen, u"command-position-input"_s), QRectF(81, 90, 80, 25));
        }
    }

    void sharedReferencesHighlightTogether() {
        ClassicPosInputs in = tableInputs();
        in.lines = someLines();
        ClassicPosScreen screen(in);
        screen.state().selectLine(u"CAFE"_s);
        const QImage image = renderPage(&screen, QSize(970, 600));
        // Rows of 18 from the list's top at 286; the second row carries two details.
        const QColor highlight(0xd7, 0xd9, 0xe2);
        QCOMPARE(image.pixelColor(200, 288), highlight);
        QVERIFY(image.pixelColor(200, 310) != highlight);
        // The second row holds a description and two details: 12 x 1.15 + 3 for the first and 2 x
        // 10 x 1.15 for the others, 39.8 together. The third row so begins at 343.8, and the probe
        // at 286 + 18 + 39 + 2 = 345 lies just inside it. A change to the row's metrics has to be
        // followed here.
        const int third = 286 + 18 + int(std::max(18.0, 12 * 1.15 + 3 + 2 * 10 * 1.15)) + 2;
        QCOMPARE(image.pixelColor(200, third), highlight);
    }

    // The canvas reads the same in either direction of the interface: each
    // line's number and description at the left, its quantity under "Qtd."
    // and its amount under "Val.", every caption and value as written.
    void linesKeepTheirCells_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void linesKeepTheirCells() {
        QFETCH(Qt::LayoutDirection, direction);
        // Set before the screen is built, so its widgets take the direction from the start, as
        // they would in an application running that way.
        QApplication::setLayoutDirection(direction);
        ClassicPosInputs in = tableInputs();
        in.lines = {{u"CAFE"_s, u"Café"_s, QString(), u"1"_s, 0.8},
                    {u"AGUA"_s, u"Água 50cl"_s, u"Sem gelo."_s, u"4"_s, 4.0}};
        in.total = 4.8;
        ClassicPosScreen screen(in);
        screen.state().keypad().press(u"4"_s);
        screen.resize(970, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen, kBackstopMs));
        const QList<DrawnRun> runs = drawnRuns(&screen);
        // At 970 x 600 a design pixel is a pixel.
        const std::pair<QString, QString> captions[] = {{u"Qtd."_s, u"quantity"_s},
                                                        {u"Val."_s, u"value"_s},
                                                        {u"Des."_s, u"discount"_s},
                                                        {u"Ref."_s, u"reference"_s}};
        for (const auto& [caption, field] : captions) {
            QCOMPARE(readLeftToRight(runs, placeOf(screen, u"label-"_s + field)), caption);
        }
        // The keypad's quantity at the right of its box.
        const QRectF box = placeOf(screen, u"field-quantity"_s);
        QCOMPARE(readLeftToRight(runs, box), u"4"_s);
        // Right-aligned text ends near the right edge of its box; less than 8 pixels may lie
        // between them. A left-aligned digit would leave most of the box's width free.
        QVERIFY(box.right() - runsIn(runs, box).constLast().box.right() < 8);

        // The header's captions over the lines.
        const QRectF header(14, 253, 250, 25);
        // Finds a caption by its exact text and returns its box, or an empty rectangle when it is
        // not drawn. The check on both results matters, because the columns below are measured
        // from these boxes.
        const auto captionAt = [&](const QString& text) {
            for (const DrawnRun& run : runsIn(runs, header)) {
                if (run.text == text) {
                    return run.box;
                }
            }
            return QRectF();
        };
        const QRectF quantityCaption = captionAt(u"Qtd."_s);
        const QRectF amountCaption = captionAt(u"Val."_s);
        QVERIFY(!quantityCaption.isEmpty() && !amountCaption.isEmpty());
        const struct {
            QString numbered;
            QString quantity;
            QString amount;
            qreal top;
        } rows[] = {{u"1. Café"_s, u"1"_s, u"0,80"_s, 286},
                    {u"2. Água 50cl"_s, u"4"_s, u"4,00"_s, 286 + 18}};
        for (const auto& row : rows) {
            // The height of the numbered text line, not of the whole row. The second line's detail
            // sits below it and is read separately at the end.
            const qreal height = 12 * ClassicTheme::kLineHeight + 3;
            const QRectF description(14, row.top, quantityCaption.left() - 14, height);
            QCOMPARE(readLeftToRight(runs, description), row.numbered);
            // Each value overlaps its caption's column and no other.
            const QRectF under(quantityCaption.left(), row.top,
                               amountCaption.right() - quantityCaption.left(), height);
            const QList<DrawnRun> values = runsIn(runs, under);
            QCOMPARE(values.size(), 2);
            QCOMPARE(values.at(0).text, row.quantity);
            QCOMPARE(values.at(1).text, row.amount);
            // Compares the horizontal extent alone, as the value lies below its caption. Boxes
            // that merely touch do not overlap: 10 to 20 and 20 to 30 give false.
            const auto overlaps = [](const QRectF& a, const QRectF& b) {
                return a.left() < b.right() && b.left() < a.right();
            };
            QVERIFY(overlaps(values.at(0).box, quantityCaption));
            QVERIFY(!overlaps(values.at(0).box, amountCaption));
            QVERIFY(overlaps(values.at(1).box, amountCaption));
            QVERIFY(!overlaps(values.at(1).box, quantityCaption));
        }
        // The detail under its line, as written.
        QCOMPARE(readLeftToRight(runs, QRectF(24, 286 + 18 + 15, 130, 12)), u"Sem gelo."_s);
        QCOMPARE(readLeftToRight(runs, placeOf(screen, u"total"_s)), u"4,80"_s);
    }

    void scrollingTheLines() {
        ClassicPosInputs in = tableInputs();
        for (int i = 0; i < 30; ++i) {
            in.lines.append({u"R%1"_s.arg(i), u"Artigo %1"_s.arg(i), QString(), u"1"_s, 1});
        }
        ClassicPosScreen screen(in);
        screen.resize(970, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen, kBackstopMs));
        // Thirty rows of 18 make 540, less the 145 that the list shows: 395 is the furthest it can
        // scroll.
        QCOMPARE(screen.lineScrollRange(), 30 * 18 - 145);
        screen.scrollLines(1);
        POS_TRY_COMPARE(screen.lineScroll(), 140);
        // Three steps asked for without waiting for the animation. From 140 they would lead to
        // 560, so the position must stop at 395. If each step counted from where the animation
        // stood at that moment, they would end near 280, so this also shows that quick presses add
        // up.
        screen.scrollLines(1);
        screen.scrollLines(1);
        screen.scrollLines(1);
        POS_TRY_COMPARE(screen.lineScroll(), 30 * 18 - 145);
        screen.scrollLines(-1);
        POS_TRY_COMPARE(screen.lineScroll(), 30 * 18 - 145 - 140);
    }

    // The arrows are live only while more of the list lies their way: rows of
    // 18, eight of them fit the list's 145.
    void scrollKeysShowWhatIsLeft_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("stepsDown");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("down");
        // The rows sit on the edges of the rule. Eight lines take 144 of 145, so there is no way
        // to scroll. Nine take 162, which leaves 17, and a single step reaches that end. With
        // thirty, one step stands at 140 of 395, so both arrows are live, and four steps reach the
        // end.
        QTest::newRow("no lines") << 0 << 0 << false << false;
        QTest::newRow("eight lines fit") << 8 << 0 << false << false;
        QTest::newRow("a ninth below") << 9 << 0 << false << true;
        QTest::newRow("the ninth reached") << 9 << 1 << true << false;
        QTest::newRow("thirty, one step down") << 30 << 1 << true << true;
        QTest::newRow("thirty, at the end") << 30 << 4 << true << false;
    }
    void scrollKeysShowWhatIsLeft() {
        QFETCH(int, lines);
        QFETCH(int, stepsDown);
        QFETCH(bool, up);
        QFETCH(bool, down);
        ClassicPosInputs in = tableInputs();
        in.lines = numberedLines(lines);
        ClassicPosScreen screen(in);
        screen.resize(970, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen, kBackstopMs));
        auto* scrollUp = child<QWidget>(&screen, u"scrollUp"_s);
        auto* scrollDown = child<QWidget>(&screen, u"scrollDown"_s);
        // Clicks on the arrow itself, so that the button's wiring is tested along with the
        // scrolling.
        for (int i = 0; i < stepsDown; ++i) {
            QTest::mouseClick(scrollDown, Qt::LeftButton);
        }
        // Waits for the animation to finish, since the arrows are judged by the final position.
        // The last step of a row may be cut short: for nine lines the target is 17, not the full
        // step of 140.
        POS_TRY_COMPARE(screen.lineScroll(), std::min(stepsDown * ClassicPosScreen::kScrollStep,
                                                      screen.lineScrollRange()));
        QCOMPARE(scrollDown->isEnabled(), down);
        QCOMPARE(scrollUp->isEnabled(), up);
        saveSnapshot(&screen, QSize(970, 600),
                     u"classic_pos_screen_scroll_"_s + QString::fromUtf8(QTest::currentDataTag()));
        // A key with nothing its way does nothing: with the animations on a
        // clock of the test's, a scroll it started would have run to its end.
        const int before = screen.lineScroll();
        {
            // Put in place after the arrows' own scrolling has ended and taken away with the
            // block. Time in it moves by the call to advance alone, so twice the length of a
            // scroll passes at once and the check needs no real waiting.
            ManualAnimationClock animations;
            for (QWidget* key : {scrollUp, scrollDown}) {
                if (!key->isEnabled()) {
                    QTest::mouseClick(key, Qt::LeftButton);
                }
            }
            animations.advance(std::chrono::milliseconds(2 * ClassicPosScreen::kScrollMs));
            QCOMPARE(screen.lineScroll(), before);
        }
        // Lines added at the table's end: the first lines of a table show from
        // the top and wake the down arrow; lines added to a ticket come into
        // view, and wake the up arrow instead.
        in.lines = numberedLines(lines + 12);
        // From eight lines the list grows to twenty: 360 less 145 puts the end at 215, and the
        // position must be there as soon as setInputs returns. The comparison does not wait, so
        // this move is a jump, unlike a step by the arrows.
        screen.setInputs(in);
        if (lines == 0) {
            QCOMPARE(screen.lineScroll(), 0);
            QVERIFY(scrollDown->isEnabled());
        } else {
            QCOMPARE(screen.lineScroll(), screen.lineScrollRange());
            QVERIFY(scrollUp->isEnabled());
            QVERIFY(!scrollDown->isEnabled());
        }
    }

    // A line added to the ticket comes into view, wherever the server lists
    // it; the list keeps its place for a line already shown, for the first
    // lines of a table, for another table's ticket and for a ticket that
    // changed a line besides. The new line is the selected one: its
    // highlight shows how much of it the list draws.
    void aNewLineComesIntoView_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("fromTheEnd");
        // The scroll position after, -1 for the end of the list.
        QTest::addColumn<int>("scroll");
        // Design pixels of the new line drawn in the list.
        QTest::addColumn<int>("shown");
        // The height of a row with two details, 39.8 cut to 39. The check on the drawn rows allows
        // a difference of one, which takes up the lost fraction.
        const int withDetails = int(std::max(18.0, 12 * 1.15 + 3 + 2 * 10 * 1.15));
        QTest::newRow("a tap at the end of a long ticket") << u"end"_s << 30 << false << -1 << 18;
        QTest::newRow("a line listed first, scrolled to the end")
            << u"first"_s << 30 << true << 0 << 18;
        QTest::newRow("a line with two details at the end")
            << u"details"_s << 30 << false << -1 << withDetails;
        QTest::newRow("a line below the shown ones of a short ticket")
            << u"end"_s << 3 << false << 0 << 18;
        // Here the table starts empty and receives 31 lines at once, the new one last. The list
        // stays at the top, so that line is out of sight and none of its highlight may be drawn.
        // The next two rows expect the same for other reasons.
        QTest::newRow("the first lines of a table") << u"opened"_s << 0 << false << 0 << 0;
        QTest::newRow("another table's ticket") << u"table"_s << 30 << false << 0 << 0;
        QTest::newRow("a line changed besides") << u"changed"_s << 30 << false << 0 << 0;
    }
    void aNewLineComesIntoView() {
        QFETCH(QString, change);
        QFETCH(int, before);
        QFETCH(bool, fromTheEnd);
        QFETCH(int, scroll);
        QFETCH(int, shown);
        ClassicPosInputs in = tableInputs();
        in.lines = numberedLines(before);
        ClassicPosScreen screen(in);
        screen.resize(970, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen, kBackstopMs));
        if (fromTheEnd) {
            // Four steps of 140 ask for 560, more than the 395 there are, so the list surely ends
            // at its bottom. A line put first is then out of sight above, and the list has to go
            // back to 0 for it.
            for (int i = 0; i < 4; ++i) {
                screen.scrollLines(1);
            }
            POS_TRY_COMPARE(screen.lineScroll(), screen.lineScrollRange());
        }

        const ClassicTicketLine added{u"NEW"_s, u"Novo"_s,
                                      change == u"details" ? u"Sem gelo\nCom limão"_s : QString(),
                                      u"1"_s, 1};
        if (change == u"opened") {
            in.lines = numberedLines(30);
        }
        if (change == u"first") {
            in.lines.prepend(added);
        } else {
            in.lines.append(added);
        }
        if (change == u"table") {
            in.activeMesa = u"6"_s;
            in.paddedMesa = u"06"_s;
        } else if (change == u"changed") {
            // A second difference besides the added line. The list must then not take the change
            // for a plain addition, and it keeps its place.
            in.lines[0].quantity = u"2"_s;
        }
        screen.setInputs(in);
        screen.state().selectLine(u"NEW"_s);
        // Read straight after the inputs are set, with no waiting, because the list moves there at
        // once. The end is asked of the screen after the change: with 31 plain lines it is 31 x 18
        // - 145 = 413, no longer the 395 of before.
        QCOMPARE(screen.lineScroll(), scroll < 0 ? screen.lineScrollRange() : scroll);

        // Rows of pixels of the list, at 286 to 431 on the design canvas,
        // that the new line's highlight fills.
        const QImage image = renderPage(&screen, QSize(970, 600));
        const QColor highlight(0xd7, 0xd9, 0xe2);
        int highlighted = 0;
        for (int y = 286; y < 286 + int(ClassicPosScreen::kLineListHeight); ++y) {
            // One pixel per row is enough, as the highlight runs across the line. Rows with a
            // blended edge do not match the colour exactly, hence the tolerance of one in the
            // check that follows.
            highlighted += image.pixelColor(200, y) == highlight ? 1 : 0;
        }
        QVERIFY2(std::abs(highlighted - shown) <= 1,
                 qPrintable(u"%1 rows highlighted"_s.arg(highlighted)));
        saveSnapshot(
            &screen, QSize(970, 600),
            u"classic_pos_screen_new_line_"_s + QString::fromUtf8(QTest::currentDataTag()));
    }

    // The wheel over the list scrolls it at once: the platform's rows a
    // notch, a touch pad's pixels as they come. At an end the wheel is not
    // taken, so that it goes on to what lies under the list.
    void theWheelScrollsTheLines() {
        ClassicPosInputs in = tableInputs();
        in.lines = numberedLines(30);
        ClassicPosScreen screen(in);
        screen.resize(970, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen, kBackstopMs));
        auto* list = child<QWidget>(&screen, u"ticketLines"_s);
        auto* scrollUp = child<QWidget>(&screen, u"scrollUp"_s);
        // Sends a wheel event to the list directly and tells whether it was taken. An angle of 120
        // is one notch, negative towards the end of the list; pixels are what a touch pad reports
        // besides. sendEvent delivers before it returns, so the event can live on the stack and
        // the position can be read at once.
        const auto wheel = [list](QPoint angle, QPoint pixels = {}) {
            const QPointF at(list->rect().center());
            QWheelEvent event(at, list->mapToGlobal(at), pixels, angle, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(list, &event);
            return event.isAccepted();
        };
        // Taken from the platform's setting and not fixed: at three lines a notch it is 54.
        const int notch = QApplication::wheelScrollLines() * 18;
        QVERIFY(!wheel({0, 120}));
        QCOMPARE(screen.lineScroll(), 0);
        QVERIFY(!scrollUp->isEnabled());
        QVERIFY(wheel({0, -120}));
        QCOMPARE(screen.lineScroll(), notch);
        QVERIFY(scrollUp->isEnabled());
        // Two notches in one event count double, so together with the one before the list stands
        // at three.
        QVERIFY(wheel({0, -240}));
        QCOMPARE(screen.lineScroll(), 3 * notch);
        QVERIFY(wheel({0, 120}));
        QCOMPARE(screen.lineScroll(), 2 * notch);
        // When both are given the pixels win: the list moves by 30 and not by the notch that the
        // angle stands for.
        QVERIFY(wheel({0, -120}, {0, -30}));
        QCOMPARE(screen.lineScroll(), 2 * notch + 30);
        // The count bounds the loop should the list stop moving. Even at one line a notch, thirty
        // notches cover 540, more than the 395 of the range. The last notch may be cut short at
        // the end and still has to be taken; the next one, with nowhere to go, must not be.
        for (int i = 0; i < 30 && screen.lineScroll() < screen.lineScrollRange(); ++i) {
            QVERIFY(wheel({0, -120}));
        }
        QCOMPARE(screen.lineScroll(), 30 * 18 - 145);
        QVERIFY(!wheel({0, -120}));
        QCOMPARE(screen.lineScroll(), 30 * 18 - 145);
    }

    // Every white box stands out of its white panel by an outline of at least
    // 3:1, the least a control needs to be seen, at the design size and at
    // the usual window.
    void boxOutlinesStandOut_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("command");
        QTest::newRow("970x600") << QSize(970, 600) << false;
        QTest::newRow("1280x800") << QSize(1280, 800) << false;
        QTest::newRow("a command terminal") << QSize(1280, 800) << true;
    }
    void boxOutlinesStandOut() {
        QFETCH(QSize, size);
        QFETCH(bool, command);
        ClassicPosScreen screen(command ? commandInputs() : tableInputs());
        const QImage image = renderPage(&screen, size);
        for (const QString& name :
             {u"field-quantity"_s, u"field-value"_s, u"field-discount"_s, u"field-reference"_s,
              u"customerBox"_s, command ? u"command-position-input"_s : u"choose-position"_s}) {
            // The picture is at the window's size, so the box is needed in real pixels and
            // placeOf, with its design coordinates, would miss at 1280 x 800. geometry is relative
            // to the canvas, whose own offset in the screen is added.
            const QRect box = child<QWidget>(&screen, name)
                                  ->geometry()
                                  .translated(screen.canvas()->mapTo(&screen, QPoint(0, 0)));
            const double best = edgeContrast(image, box);
            QVERIFY2(best >= 3, qPrintable(u"%1: %2"_s.arg(name).arg(best)));
        }
    }

    // While busy, what ignores taps lies faded under a veil; the field
    // labels, which still select, the ticket, the clock and the date stay as
    // they are.
    void busyControlsLookInert() {
        // The clock and the date are compared pixel by pixel below. With real time a second could
        // pass between the two pictures and make them differ.
        ManualClock clock;
        const ScopedClock installed(clock);
        ClassicPosInputs in = tableInputs();
        in.lines = someLines();
        ClassicPosScreen screen(in);
        const QImage idle = renderPage(&screen, QSize(970, 600));
        in.busy = true;
        screen.setInputs(in);
        const QImage busy = renderPage(&screen, QSize(970, 600));
        saveSnapshot(&screen, QSize(970, 600), u"classic_pos_screen_busy"_s);
        for (const QString& name : {u"key-5"_s, u"Inserir"_s, u"editVat"_s, u"Histórico"_s}) {
            // Beside and below the label, on the sprite itself.
            const QRectF place = placeOf(screen, name);
            // A quarter in from the left and four fifths down, which misses a centred label. The
            // lightness of text could hide or fake the effect of the veil.
            const QPoint probe(int(place.left() + place.width() / 4),
                               int(place.top() + place.height() * 0.8));
            // Lightness runs from 0 to 255. A rise of more than 40 is asked for, so that a veil
            // too thin to notice fails.
            QVERIFY2(busy.pixelColor(probe).lightness() > idle.pixelColor(probe).lightness() + 40,
                     qPrintable(name));
        }
        for (const QString& name :
             {u"label-quantity"_s, u"field-value"_s, u"ticketLines"_s, u"clock"_s, u"date"_s}) {
            const QRect place = placeOf(screen, name).toRect();
            QVERIFY2(busy.copy(place) == idle.copy(place), qPrintable(name));
        }
        // Leaving the busy state has to restore the picture exactly, which shows that neither the
        // veil nor the fading leaves a trace.
        in.busy = false;
        screen.setInputs(in);
        QCOMPARE(renderPage(&screen, QSize(970, 600)), idle);
    }

    // A step that keeps the screen busy for a few seconds says, over the
    // veiled articles, that it waits for the server; a new spell of work
    // counts afresh.
    void aLongWaitSaysSo() {
        ManualClock clock;
        const ScopedClock installed(clock);
        ClassicPosInputs in = tableInputs();
        ClassicPosScreen screen(in);
        screen.resize(970, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen, kBackstopMs));
        auto* waiting = child<QWidget>(&screen, u"serverWait"_s);
        // The second spell repeats the first on the same screen. If the time were carried over,
        // the notice would already be up one millisecond before the deadline and the first check
        // of that round would fail.
        for (int spell = 0; spell < 2; ++spell) {
            in.busy = true;
            screen.setInputs(in);
            // Stops one millisecond short and then goes on by one, which pins the deadline down
            // exactly.
            clock.advance(std::chrono::milliseconds(ClassicPosScreenState::kSlowReplyMs - 1));
            QVERIFY(!waiting->isVisible());
            clock.advance(1ms);
            QVERIFY(waiting->isVisible());
            QCOMPARE(waiting->accessibleName(), u"A aguardar resposta do servidor…"_s);
            // Inside the article grid.
            QVERIFY(QRectF(480, 90, 475, 495).contains(placeOf(screen, u"serverWait"_s)));
            if (spell == 0) {
                saveSnapshot(&screen, QSize(970, 600), u"classic_pos_screen_waiting"_s);
            }
            in.busy = false;
            screen.setInputs(in);
            QVERIFY(!waiting->isVisible());
        }
        // Work that ended before the deadline leaves nothing behind it.
        in.busy = true;
        screen.setInputs(in);
        // The first spell lasts 1000 ms and a second starts at once. The final advance lands
        // exactly where the first spell's deadline would have been, while the second still has
        // 1000 ms to go. A timer that was not stopped would show the notice here.
        clock.advance(1000ms);
        in.busy = false;
        screen.setInputs(in);
        in.busy = true;
        screen.setInputs(in);
        clock.advance(std::chrono::milliseconds(ClassicPosScreenState::kSlowReplyMs - 1000));
        QVERIFY(!waiting->isVisible());
    }

    // A long error ends in an ellipsis on its line; a tap shows it whole.
    void longErrorShownWholeOnTap() {
        const QString error =
            u"Bad state: O servidor recusou a alteração da linha 3 do talão 1234: o artigo "
            "TOSTA MISTA está bloqueado para venda nesta loja até à próxima contagem de "
            "stock; contacte o responsável de loja."_s;
        // The whole error opens as a dialog of the navigator, so the screen is placed on a page of
        // one and not shown by itself as in other tests.
        Navigator navigator;
        navigator.resize(1280, 800);
        auto* page = new NavigatorPage;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        ClassicPosInputs in = tableInputs();
        in.error = error;
        auto* screen = new ClassicPosScreen(in);
        layout->addWidget(screen);
        navigator.push(page);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator, kBackstopMs));
        saveSnapshot(&navigator, QSize(1280, 800), u"classic_pos_screen_long_error"_s);
        auto* line = child<QWidget>(screen, u"errorLine"_s);
        QVERIFY(line->isVisible());
        // The line may cut the text it draws, but its accessible name carries the whole of it, so
        // a screen reader gets the full message without a tap.
        QCOMPARE(line->accessibleName(), error);
        QTest::mouseClick(line, Qt::LeftButton);
        // The dialog may appear a little after the click. The cast gives null both for no dialog
        // and for one of another type, so the wait goes on until it is a MessageDialog and the
        // next line can use it.
        POS_TRY_VERIFY(qobject_cast<MessageDialog*>(navigator.currentDialog()));
        auto* text = navigator.currentDialog()->findChild<QLabel*>(u"dialogText"_s);
        QCOMPARE(text->text(), error);
        QVERIFY(text->wordWrap());
        saveSnapshot(&navigator, QSize(1280, 800), u"classic_pos_screen_long_error_whole"_s);
    }

    // Only what changed is painted again; whatever the change, the screen
    // shows what a fresh drawing of it shows.
    void whatIsShownFollowsEveryChange_data() {
        QTest::addColumn<QString>("change");
        // The text of each row serves both as its tag and as the key that the test branches on, so
        // a change of wording here has to be made there too.
        for (const char* change : {"a line added below the shown ones", "a shown line changed",
                                   "a shown line removed", "new totals", "a line selected",
                                   "scrolled to the end", "no lines left", "busy no more"}) {
            QTest::newRow(change) << QString::fromLatin1(change);
        }
    }
    void whatIsShownFollowsEveryChange() {
        QFETCH(QString, change);
        // The clock's second must not move between the two pictures.
        ManualClock clock;
        const ScopedClock installed(clock);
        ClassicPosInputs in = tableInputs();
        // Twelve rows take 216 and eight fit, so some lines lie below the shown ones and the range
        // is 71. A single step of 140 therefore reaches the end in the scrolling case.
        for (int i = 0; i < 12; ++i) {
            in.lines.append({u"R%1"_s.arg(i), u"Artigo %1"_s.arg(i), QString(), u"1"_s, 1});
        }
        in.net = 9.76;
        in.tax = 2.24;
        in.total = 12;
        const bool busyEnds = change == u"busy no more";
        in.busy = busyEnds;
        ClassicPosScreen screen(in);
        // The veil hides from places that fall between pixels at this scale.
        screen.resize(busyEnds ? QSize(1280, 800) : QSize(970, 600));
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen, kBackstopMs));
        // Lets the first drawing finish. The change that follows is then painted as an update over
        // it, which is what the test is about; a first drawing still pending would cover up a
        // missed repaint.
        QCoreApplication::processEvents();

        if (change == u"a line added below the shown ones") {
            in.lines.append({u"R12"_s, u"Artigo 12"_s, QString(), u"1"_s, 1});
        } else if (change == u"a shown line changed") {
            in.lines[1].quantity = u"7"_s;
            in.lines[1].total = 7;
        } else if (change == u"a shown line removed") {
            in.lines.removeFirst();
        } else if (change == u"new totals") {
            in.net = 1234.5;
            in.tax = 0;
            in.total = 1234.5;
        } else if (change == u"no lines left") {
            in.lines.clear();
        } else if (busyEnds) {
            in.busy = false;
        }
        screen.setInputs(in);
        if (change == u"a line selected") {
            screen.state().selectLine(u"R2"_s);
        } else if (change == u"scrolled to the end") {
            screen.scrollLines(1);
            POS_TRY_COMPARE(screen.lineScroll(), screen.lineScrollRange());
        }
        QCoreApplication::processEvents();

        // Two ways to take the picture: this one reads what the window has on show, put together
        // from partial updates, while grab further down has the widgets draw themselves anew. Both
        // are brought to one format without alpha so that equal colours compare equal.
        const QImage shown = screen.screen()
                                 ->grabWindow(screen.winId())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage drawn = screen.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), drawn.size());
        // Grows to the smallest rectangle around the differing pixels, so a failure says where to
        // look. Differences at 10,20 and 12,20 are reported as 10,20 3x1.
        QRect differs;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixel(x, y) != drawn.pixel(x, y)) {
                    differs |= QRect(x, y, 1, 1);
                }
            }
        }
        QVERIFY2(differs.isEmpty(), qPrintable(u"stale pixels in %1,%2 %3x%4"_s.arg(differs.x())
                                                   .arg(differs.y())
                                                   .arg(differs.width())
                                                   .arg(differs.height())));
    }

    // The whole workspace as the user sees it, on each kind.
    void screenshots_data() {
        QTest::addColumn<PosTerminal>("kind");
        QTest::addColumn<QSize>("size");
        QTest::newRow("mesaZero") << PosTerminal::mesaZero << QSize(1280, 800);
        QTest::newRow("restaurante") << PosTerminal::restaurante << QSize(1280, 800);
        QTest::newRow("restaurante2") << PosTerminal::restaurante2 << QSize(1280, 800);
        QTest::newRow("balcao") << PosTerminal::balcao << QSize(1280, 800);
        QTest::newRow("varejo") << PosTerminal::varejo << QSize(1280, 800);
        QTest::newRow("balcao-970") << PosTerminal::balcao << QSize(970, 600);
    }
    void screenshots() {
        QFETCH(PosTerminal, kind);
        QFETCH(QSize, size);
        SignedInBackOffice office;
        BackOfficeActions::openSampleShop(office.server());
        // The server has to be started before its port is read for the session's address further
        // down. The pictures and the ticket are set up in between, before the workspace exists and
        // asks for them.
        QVERIFY(office.server().start());
        BackOfficeWorld& world = office.server().world();
        // Colours the screen has none of; the pictures wait until the screen without them is seen.
        const QColor colours[] = {QColor(0xc0, 0x39, 0x2b), QColor(0x80, 0x80, 0x00),
                                  QColor(0x29, 0x80, 0xb9)};
        for (int i = 0; i < 3; ++i) {
            const QString path = u"/img/shot-%1.png"_s.arg(i);
            // The product holds its picture's path without the leading slash, "img/shot-0.png",
            // while the server is given it as "/img/shot-0.png". The base address set below ends
            // in a slash, so the two meet.
            world.products[i].image = path.mid(1);
            office.server().setPicture(path, ScriptedReply::bytes(png(colours[i]), "image/png"),
                                       true);
        }
        // These two kinds read their ticket from the entry lines, the others from sales as another
        // terminal would make them. The same flag later decides which server call is to be
        // refused.
        const bool entry = kind == PosTerminal::restaurante2 || kind == PosTerminal::varejo;
        const QString table = kind == PosTerminal::mesaZero ? u"0"_s : u"12"_s;
        if (entry) {
            world.entryLines.append({table, 1, u"CAFE"_s, u"Café"_s, 2, u"0.80"_s, u"00"_s});
            world.entryLines.append(
                {table, 2, u"TOSTA"_s, u"Tosta mista"_s, 1, u"3.50"_s, u"00"_s});
        } else {
            BackOfficeActions::sellAsAnotherTerminal(world, table,
                                                     {.reference = u"CAFE"_s,
                                                      .description = u"Café"_s,
                                                      .quantity = u"2"_s,
                                                      .unitPrice = u"0.80"_s});
            BackOfficeActions::sellAsAnotherTerminal(world, table,
                                                     {.reference = u"TOSTA"_s,
                                                      .description = u"Tosta mista"_s,
                                                      .quantity = u"1"_s,
                                                      .unitPrice = u"3.50"_s,
                                                      .flavours = u"Sem manteiga"_s});
        }
        GlobalData::Fields fields = SignedInBackOffice::signedInFields();
        fields.caminho = u"https://127.0.0.1:%1/"_s.arg(office.server().port());
        Navigator navigator;
        navigator.resize(size);
        auto* workspace = new ClassicWorkspace(office.session(fields), kind);
        navigator.push(workspace);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator, kBackstopMs));
        // The categories are awaited first because not being busy proves nothing alone: it could
        // also hold before the loading has begun.
        POS_TRY_VERIFY(!workspace->state().categories().isEmpty());
        POS_TRY_VERIFY(!workspace->state().busy());
        // Each kind reaches its table in its own way. The two restaurants open a second page on
        // the navigator, which is finished with the table as its result. The counter and retail
        // kinds submit the position directly. mesaZero needs no step, as its lines were put on
        // table 0.
        if (kind == PosTerminal::restaurante || kind == PosTerminal::restaurante2) {
            POS_TRY_VERIFY(navigator.depth() == 2);
            navigator.currentPage()->finish(table);
            POS_TRY_COMPARE(workspace->state().tableText(), table);
        } else if (kind != PosTerminal::mesaZero) {
            EdgeRunner::start(workspace->state()._submitPosition(table), {});
        }
        POS_TRY_VERIFY(!workspace->state().lines().isEmpty());
        POS_TRY_VERIFY(!workspace->state().busy());
        // A refused change shows on the error line.
        office.server().enqueue(ScriptedReply::fault(u"Artigo bloqueado"_s),
                                entry ? u"Mob:POS.Entry"_s : u"Mob:POS.Insert"_s);
        // The refusal was queued just before, so this insert is the call that meets it. Queued any
        // earlier, before the ticket had loaded and the workspace was idle, it could be mixed up
        // with the loading.
        workspace->state()._insert({u"AGUA"_s, u"Água"_s}, workspace->screen()->state().keypad(),
                                   workspace->screen()->state().position());
        POS_TRY_VERIFY(workspace->state().error().has_value());
        // Waits until a picture has been asked for and is being held back. Otherwise the absence
        // of its colours below could just mean that the screen had not got round to the request.
        POS_TRY_VERIFY(office.server().pictureRequests(u"/img/shot-1.png"_s) > 0);
        const QImage without = renderPage(&navigator, size);
        QCOMPARE(inkOf(without, colours[0]), 0);
        QCOMPARE(inkOf(without, colours[1]), 0);
        // The first family's two articles show their own pictures.
        office.server().releasePictures();
        POS_TRY_VERIFY(inkOf(renderPage(&navigator, size), colours[0]) > kPictureInk &&
                       inkOf(renderPage(&navigator, size), colours[1]) > kPictureInk);
        const QImage shot = renderPage(&navigator, size);
        QCOMPARE(shot.size(), size);
        // The ticket's lines, and the refusal on the error line, are drawn.
        auto* lines = navigator.findChild<QWidget*>(u"ticketLines"_s);
        QVERIFY(lines && shownWhole(lines));
        // The widget's rectangle is moved into the navigator's coordinates, since the picture
        // shows the navigator and not the list alone.
        QVERIFY(inked(shot, QRect(lines->mapTo(&navigator, QPoint()), lines->size())));
        auto* error = navigator.findChild<QWidget*>(u"errorLine"_s);
        QVERIFY(error && shownWhole(error));
        QCOMPARE(error->accessibleName(), workspace->state().error().value_or(QString()));
        QVERIFY(inked(shot, QRect(error->mapTo(&navigator, QPoint()), error->size())));
        const QString name = u"classic_pos_screen_"_s + QString::fromUtf8(QTest::currentDataTag());
        // An empty result means that no file was written, and that fails the test here: the
        // picture is part of what this test is for.
        QVERIFY(!saveSnapshot(&navigator, size, name).isEmpty());
    }
};

// Provides the main function with a QApplication, which widgets need. The include after it brings
// in the generated meta-object code, needed because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(TstClassicPosScreen)
#include "tst_classic_pos_screen.moc"
