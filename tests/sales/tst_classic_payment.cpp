// The payment screen through its state: amount keys, split parts, document
// and payment choice, the request it returns, the partial close it opens,
// and how it looks.
#include "client/pos_money.h"
#include "sales/classic_payment_screen.h"
#include "sales/pos_partial_close_screen.h"
#include "support/backstop.h"
#include "support/drawn_runs.h"
#include "support/page_result.h"
#include "support/page_snapshot.h"
#include "ui/classic_button.h"
#include "ui/classic_canvas.h"
#include "ui/classic_label.h"
#include "ui/classic_theme.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

using Part = PosInvoicePaymentPart;

// Baseline shared by the tests. The default document type is lower-case and padded so the rows
// also prove that it comes back as "FT". No series is passed here, yet an untouched state returns
// "A", which request() relies on.
ClassicPaymentInputs inputs(double total, const QList<LinhaPos>& lines = {}) {
    return ClassicPaymentInputs{
        .total = total,
        .lines = lines,
        .positionText = QStringLiteral("12"),
        .positionLabel = QStringLiteral("Posição"),
        .sellerText = QStringLiteral("1"),
        .warehouseText = QStringLiteral("0"),
        .defaultDocumentType = QStringLiteral(" ft "),
        .brand = ClassicBrand::zarozi,
        .hidePosition = false,
        .user = QStringLiteral("Ana Lopes"),
    };
}

// Turns a button label into the code the state expects, so the scripts read like the screen. An
// unknown label aborts the run through qFatal, which does not return; that is why no value follows
// the loop.
QString choiceCode(const QList<ClassicPaymentState::Choice>& choices, const QString& label) {
    for (const ClassicPaymentState::Choice& choice : choices) {
        if (choice.label == label) {
            return choice.code;
        }
    }
    qFatal("no button %s", qPrintable(label));
}

// Runs one script step on the state; "falta=" and "box=" check what shows.
void step(ClassicPaymentState& state, const QString& action) {
    // Everything after the first colon, further colons and spaces included; empty when the action
    // has none. The trimming rows need those spaces to reach the state untouched.
    const QString arg = action.section(u':', 1);
    if (action == u"efectua") {
        // Must stay ahead of the general "pay:" branch: the preview has its own call, and that
        // branch would look its label up among the payment choices instead.
        state.addPaymentPart();
    } else if (action == u"pay:Previsão") {
        state.selectPreview();
    } else if (action.startsWith(u"pay:")) {
        state.selectPaymentType(choiceCode(ClassicPaymentState::paymentChoices(), arg));
    } else if (action.startsWith(u"doc:")) {
        state.selectDocumentType(choiceCode(state.documentChoices(), arg));
    } else if (action.startsWith(u"series:")) {
        state.setSeries(arg);
    } else if (action.startsWith(u"name:")) {
        state.setName(arg);
    } else if (action.startsWith(u"email:")) {
        state.setEmail(arg);
    } else if (action.startsWith(u"remove:")) {
        state.removePart(arg.toInt());
    } else if (action.startsWith(u"falta=")) {
        // Compared as formatted text, so rounding to two decimals and the decimal comma count too.
        // The 6 is the length of "falta="; the 4 further down is that of "box=".
        QCOMPARE(PosMoney::formatMoney(state.remainingAmount()), action.mid(6));
    } else if (action.startsWith(u"box=")) {
        QCOMPARE(state.amountBoxText(), action.mid(4));
    } else {
        // Whatever matches no prefix is sent as a key: digits, the comma and "C". A mistyped
        // action therefore ends up here too and raises no error of its own.
        state.press(action);
    }
}

// Expected result with the series of an untouched state and with name, email and partial lines
// left empty; a row that needs those sets them afterwards. Amounts are written with a point
// ("10.00"), unlike the comma on the screen.
ClassicPaymentRequest request(const QString& code, const QString& type, const QString& amount,
                              const QList<Part>& parts = {}) {
    return ClassicPaymentRequest{.paymentCode = code,
                                 .documentType = type,
                                 .series = QStringLiteral("A"),
                                 .amount = amount,
                                 .parts = parts};
}

// Goes field by field so a failure names the field that differs. A failed QCOMPARE leaves just
// this helper and marks the test as failed; control then returns to the caller.
void compareRequests(const ClassicPaymentRequest& actual, const ClassicPaymentRequest& expected) {
    QCOMPARE(actual.paymentCode, expected.paymentCode);
    QCOMPARE(actual.documentType, expected.documentType);
    QCOMPARE(actual.series, expected.series);
    QCOMPARE(actual.name, expected.name);
    QCOMPARE(actual.email, expected.email);
    QCOMPARE(actual.amount, expected.amount);
    // Has to pass before the loop, which indexes the actual parts by the expected count.
    QCOMPARE(actual.parts.size(), expected.parts.size());
    for (qsizetype i = 0; i < expected.parts.size(); ++i) {
        QCOMPARE(actual.parts.at(i).typeCode, expected.parts.at(i).typeCode);
        QCOMPARE(actual.parts.at(i).methodLabel, expected.parts.at(i).methodLabel);
        QCOMPARE(actual.parts.at(i).amount, expected.parts.at(i).amount);
    }
    QVERIFY(actual.partialLines == expected.partialLines);
}

// The unit value is fixed at "1" and does not agree with the line totals on purpose of no test's
// sums: two of three units at a line total of "7,50" are expected to cost 5,00, which follows from
// the total and not from this value.
LinhaPos line(const QString& number, const QString& description, const QString& quantity,
              const QString& total) {
    return LinhaPos{.numeroLinha = number,
                    .numeroLinhaDocumento = number,
                    .referencia = QStringLiteral("R") + number,
                    .descricao = description,
                    .quantidade = quantity,
                    .valor = QStringLiteral("1"),
                    .valorLinhaTotal = total};
}

// Gives the first button with that label, or null when there is none. Labels are not unique: "0"
// is an amount key and also a discount button, so a test that wants the second must narrow the
// search itself.
ClassicButton* buttonLabelled(const QWidget& page, const QString& label) {
    for (ClassicButton* button : page.findChildren<ClassicButton*>()) {
        if (button->label() == label) {
            return button;
        }
    }
    return nullptr;
}

// Parts as the state stores them: type code, method label, and the amount as text with a point and
// two decimals.
const Part cash4{"N", "Dinheiro", "4.00"};
const Part cash7{"N", "Dinheiro", "7.00"};
// The same text answers a blank series and a payment that falls short, so a row expecting it must
// make sure that just one of the two causes applies.
const QString kRefusedCover = QStringLiteral("Indique a série e um pagamento que cubra o total.");
const QString kRefusedAbove = QStringLiteral("Valor superior ao que falta pagar.");
const QString kRefusedNothing = QStringLiteral("Indique o valor do pagamento.");

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row; initTestCase runs once at the start and cleanup
// after each of those runs.
class TstClassicPayment : public QObject {
    Q_OBJECT

  private slots:
    // Fonts and theme come before the first screen is built, since later tests measure contrast,
    // read drawn text and save pictures. If this fails, Qt Test skips the tests that follow.
    void initTestCase() {
        QVERIFY(ClassicTheme::registerFonts());
        QVERIFY(PosTheme::apply(*qApp));
    }

    // A row gives the total, the script for step(), the notifications in order, and the request
    // from finish(). An empty optional stands for a refusal. The notes include the one finish()
    // itself raises, which is why a refused row lists a message though its script may be mere
    // typing.
    void paymentRequests_data() {
        QTest::addColumn<double>("total");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<std::optional<ClassicPaymentRequest>>("expected");
        using Req = std::optional<ClassicPaymentRequest>;

        // With nothing typed, the box offers what is left and the request carries the total with
        // no parts at all.
        QTest::newRow("on entry: the payable total in cash")
            << 10.0 << QStringList{"box=10,00", "falta=10,00"} << QStringList{}
            << Req(request("N", "FT", "10.00"));
        // The typed amount counts at once: "12,50" already brings what is left to 0,00 without
        // Efectua, and finishing turns it into a part. The 7 would be a third decimal and is
        // dropped.
        QTest::newRow("a third decimal is ignored")
            << 12.5 << QStringList{"1", "2", ",", "5", "0", "7", "box=12,50", "falta=0,00"}
            << QStringList{} << Req(request("N", "FT", "12.50", {{"N", "Dinheiro", "12.50"}}));
        // The first comma becomes "0," and the second changes nothing. This counts as a typed
        // amount of zero, not as an empty box, so it covers nothing of the 10,00 and finishing is
        // refused.
        QTest::newRow("comma on empty, a second comma: a payment of nothing")
            << 10.0 << QStringList{",", ",", "box=0,", "falta=10,00"} << QStringList{kRefusedCover}
            << Req();
        // The limit counts digits and not characters: the 3 is the thirteenth digit and is
        // dropped, the comma is still taken, and the 4 after it is dropped again. An amount far
        // above the total may still finish.
        QTest::newRow("twelve digits, a thirteenth ignored, then a comma")
            << 10.0 << QStringList{"1", "2", "3", "4", "5", "6", "7", "8",
                                   "9", "0", "1", "2", "3", ",", "4", "box=123456789012,"}
            << QStringList{}
            << Req(request("N", "FT", "123456789012.00", {{"N", "Dinheiro", "123456789012.00"}}));
        // After a part of 4,00, what is left is 6,00, so Efectua refuses 7. The 7 stays typed and
        // finishing accepts it as the last part: 4 + 7 = 11.00. The upper limit holds for Efectua
        // but not for finishing.
        QTest::newRow("a part, one above what is left, then the rest typed")
            << 10.0 << QStringList{"4", "efectua", "falta=6,00", "box=6,00", "7", "efectua"}
            << QStringList{kRefusedAbove} << Req(request("N", "FT", "11.00", {cash4, cash7}));
        QTest::newRow("a part one cent above what is left")
            << 10.0 << QStringList{"4", "efectua", "6", ",", "0", "1", "efectua", "box=6,01"}
            << QStringList{kRefusedAbove}
            << Req(request("N", "FT", "10.01", {cash4, {"N", "Dinheiro", "6.01"}}));
        // The limit is inclusive: 6,00 against 6,00 left goes in as a part, while 6,01 in the row
        // above does not.
        QTest::newRow("a part of just what is left")
            << 10.0 << QStringList{"4", "efectua", "6", ",", "0", "0", "efectua", "falta=0,00"}
            << QStringList{}
            << Req(request("N", "FT", "10.00", {cash4, {"N", "Dinheiro", "6.00"}}));
        // An empty box and a lone comma get the same refusal. The closing C matters: with "0,"
        // still typed, finishing would be refused as a payment of nothing.
        QTest::newRow("Efectua with nothing typed")
            << 10.0 << QStringList{"efectua", ",", "efectua", "C"}
            << QStringList{kRefusedNothing, kRefusedNothing} << Req(request("N", "FT", "10.00"));
        QTest::newRow("one cent short is refused")
            << 12.5 << QStringList{"1", "2", ",", "4", "9"} << QStringList{kRefusedCover} << Req();
        // The typed amount is added to the parts before the comparison: 5,00 + 7,49 = 12,49, one
        // cent under 12,50.
        QTest::newRow("one cent short over parts is refused")
            << 12.5 << QStringList{"5", "efectua", "7", ",", "4", "9"} << QStringList{kRefusedCover}
            << Req();
        // A typed zero differs from an empty box: empty means the whole total, zero means a
        // payment of 0,00. The next row shows C leading back from one to the other.
        QTest::newRow("a typed zero is refused")
            << 10.0 << QStringList{"0"} << QStringList{kRefusedCover} << Req();
        QTest::newRow("a typed zero cleared with C")
            << 10.0 << QStringList{"0", "C", "box=10,00"} << QStringList{}
            << Req(request("N", "FT", "10.00"));
        // The part of 10,00 covers the total, so the blank series is the sole reason for the
        // refusal.
        QTest::newRow("a blank series, whatever the payment")
            << 10.0 << QStringList{"1", "0", "efectua", "series:  "} << QStringList{kRefusedCover}
            << Req();
        // Choosing the preview sets the document type to "VM" and drops the Visa choice, so the
        // code goes back to "N".
        QTest::newRow("preview without parts") << 10.0 << QStringList{"pay:Visa", "pay:Previsão"}
                                               << QStringList{} << Req(request("N", "VM", "10.00"));
        // Once there are parts, the request's code is that of the first one. Here it stays "V",
        // although the preview has put the selection back to cash.
        QTest::newRow("preview with parts: the first part's code")
            << 10.0 << QStringList{"pay:Visa", "1", "0", "efectua", "pay:Previsão"} << QStringList{}
            << Req(request("V", "VM", "10.00", {{"V", "Visa", "10.00"}}));
        // Five parts of 1,00 leave 5,00, and the 5 typed at the end becomes a sixth part with the
        // method selected by then, Multibanco. The request's code remains "N", from the first
        // part.
        QTest::newRow("a fifth part counts and is returned")
            << 10.0 << QStringList{"1",       "efectua",    "1",       "efectua",        "1",
                                   "efectua", "1",          "efectua", "pay:Multibanco", "1",
                                   "efectua", "falta=5,00", "5"}
            << QStringList{}
            << Req(request("N", "FT", "10.00",
                           {{"N", "Dinheiro", "1.00"},
                            {"N", "Dinheiro", "1.00"},
                            {"N", "Dinheiro", "1.00"},
                            {"N", "Dinheiro", "1.00"},
                            {"M", "Multibanco", "1.00"},
                            {"M", "Multibanco", "5.00"}}));
        // Rows count from zero. Removing the cash part gives its 4,00 back to what is left, and
        // the Cheque part moves up to first place, so the request's code becomes "C". The typed 4
        // also takes the selected Cheque.
        QTest::newRow("a tapped row is removed")
            << 10.0 << QStringList{"4",       "efectua",  "pay:Cheque", "6",
                                   "efectua", "remove:0", "falta=4,00", "4"}
            << QStringList{}
            << Req(request("C", "FT", "10.00", {{"C", "Cheque", "6.00"}, {"C", "Cheque", "4.00"}}));
        QTest::newRow("Visa without parts")
            << 10.0 << QStringList{"pay:Visa"} << QStringList{} << Req(request("V", "FT", "10.00"));
        // Upper-casing belongs to the configured default type; a code that comes from a button is
        // passed on as it is.
        QTest::newRow("Fac/Rec keeps its case")
            << 10.0 << QStringList{"doc:Fac/Rec"} << QStringList{}
            << Req(request("N", "FacRec", "10.00"));
        QTest::newRow("Fatura S. is the default upper-cased")
            << 10.0 << QStringList{"doc:N. Crédito", "doc:Fatura S."} << QStringList{}
            << Req(request("N", "FT", "10.00"));
        ClassicPaymentRequest customer = request("N", "GT", "10.00");
        customer.series = QStringLiteral("B");
        customer.name = QStringLiteral("Ana Lopes");
        customer.email = QStringLiteral("ana@example.pt");
        QTest::newRow("customer and series trimmed")
            << 10.0
            << QStringList{"doc:G. Transp.", "series: B ", "name:  Ana Lopes ",
                           "email: ana@example.pt "}
            << QStringList{} << Req(customer);
        // What is left stops at zero instead of going negative, so a part of 1 is above it and is
        // refused. With nothing typed, the request still carries the true total, -5.00.
        QTest::newRow("a total below zero: nothing left, the total as it is")
            << -5.0 << QStringList{"box=0,00", "falta=0,00", "1", "efectua", "C"}
            << QStringList{kRefusedAbove} << Req(request("N", "FT", "-5.00"));
        // A typed amount replaces the negative total in the request: 2,00 is not below -5,00, so
        // it covers it and becomes the one part.
        QTest::newRow("a total below zero: a typed amount is a part")
            << -5.0 << QStringList{"2", "box=2", "falta=0,00"} << QStringList{}
            << Req(request("N", "FT", "2.00", {{"N", "Dinheiro", "2.00"}}));
    }
    void paymentRequests() {
        QFETCH(double, total);
        QFETCH(QStringList, script);
        QFETCH(QStringList, notes);
        QFETCH(std::optional<ClassicPaymentRequest>, expected);
        ClassicPaymentState state(inputs(total));
        // Attached before the script runs, so notifications from the steps and from finish() land
        // in one list, in order.
        QSignalSpy shown(&state, &ScreenState::notification);
        for (const QString& action : script) {
            step(state, action);
            // A failed check inside step() leaves that function alone. Without this test the
            // script would carry on from a wrong state and hide the step that broke.
            if (QTest::currentTestFailed()) {
                qWarning("at step %s", qPrintable(action));
                return;
            }
        }
        const QString typedBefore = state.typedText();
        const QList<Part> partsBefore = state.parts();
        const std::optional<ClassicPaymentRequest> result = state.finish();
        // Collected after finish(), so that its own refusal message is part of the comparison.
        QStringList seen;
        for (const QList<QVariant>& signal : shown) {
            seen.append(signal.first().toString());
        }
        QCOMPARE(seen, notes);
        // Also guards the dereference below: when a request is expected and none came, the test
        // stops here.
        QCOMPARE(result.has_value(), expected.has_value());
        if (expected) {
            compareRequests(*result, *expected);
        } else {
            // A refusal keeps the screen as it was.
            QCOMPARE(state.typedText(), typedBefore);
            QCOMPARE(state.parts(), partsBefore);
        }
    }

    void buttonsShowTheChoice() {
        ClassicPaymentScreen screen(inputs(10));
        const auto selected = [&](const QString& label) {
            return buttonLabelled(screen, label)->selected();
        };
        // State on entry: the button of the default document type and the cash button are lit
        // before a click.
        QVERIFY(selected("Fatura S.") && selected("Numerário"));
        buttonLabelled(screen, "Visa")->click();
        buttonLabelled(screen, "G. Entrada")->click();
        QVERIFY(selected("Visa") && !selected("Numerário"));
        QVERIFY(selected("G. Entrada") && !selected("Fatura S."));
        // The preview button does not light up itself. It puts the payment back to cash and leaves
        // the document buttons dark, as its type has no button among them.
        buttonLabelled(screen, "Previsão")->click();
        QVERIFY(!selected("Previsão"));
        QVERIFY(selected("Numerário"));
        for (const char* label :
             {"Fatura S.", "N. Crédito", "T. Entrega", "G. Transp.", "G. Entrada", "Fac/Rec"}) {
            QVERIFY2(!selected(label), qPrintable(label));
        }
        // Starts at what is left, 10,00. The first key replaces that figure instead of adding to
        // it, so the box reads "7,5" with no padding while typing.
        auto* amount = screen.findChild<ClassicLabel*>("payment-amount");
        QCOMPARE(amount->accessibleName(), u"Valor do pagamento");
        QCOMPARE(amount->text(), u"10,00");
        for (const char* key : {"7", ",", "5"}) {
            buttonLabelled(screen, key)->click();
        }
        QCOMPARE(amount->text(), u"7,5");
    }

    // Widths are in design units and depend on the label, 52 for "Posição" and 80 for "Comanda".
    // The 0 of the last row is not compared, because the box does not exist there.
    void positionBoxFollowsTheTerminal_data() {
        QTest::addColumn<bool>("hide");
        QTest::addColumn<QString>("label");
        QTest::addColumn<qreal>("width");
        QTest::newRow("table") << false << QStringLiteral("Posição") << 52.0;
        QTest::newRow("command") << false << QStringLiteral("Comanda") << 80.0;
        QTest::newRow("single till") << true << QStringLiteral("Posição") << 0.0;
    }
    void positionBoxFollowsTheTerminal() {
        QFETCH(bool, hide);
        QFETCH(QString, label);
        QFETCH(qreal, width);
        ClassicPaymentInputs in = inputs(10);
        in.hidePosition = hide;
        in.positionLabel = label;
        ClassicPaymentScreen screen(in);
        auto* box = screen.findChild<ClassicLabel*>("payment-position");
        // A hidden position means that no such widget is created, not one that is merely
        // invisible; hence the null test before the geometry checks.
        QCOMPARE(box != nullptr, !hide);
        if (box) {
            QCOMPARE(box->text(), u"12");
            // Measured in the canvas's design coordinates, so the expected numbers do not depend
            // on the size of the window.
            QCOMPARE(screen.canvas()->designRect(box), QRectF(81, 90, width, 25));
        }
    }

    // Every white box of the screen stands out of its white panel by an
    // outline of at least 3:1, the least a control needs to be seen, at the
    // design size and at the usual window.
    void boxOutlinesStandOut_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("970x600") << QSize(970, 600);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }
    void boxOutlinesStandOut() {
        QFETCH(QSize, size);
        ClassicPaymentScreen screen(inputs(10));
        const QImage image = renderPage(&screen, size);
        QStringList faint;
        for (const QString& name :
             {QStringLiteral("payment-position"), QStringLiteral("Nome"), QStringLiteral("Email"),
              QStringLiteral("Série"), QStringLiteral("payment-notes"),
              QStringLiteral("payment-amount")}) {
            auto* widget = screen.findChild<QWidget*>(name);
            QVERIFY2(widget, qPrintable(name));
            // A widget's geometry is relative to its parent, here taken to be the canvas. Adding
            // the canvas's offset within the screen gives the place in the rendered picture.
            const QRect box =
                widget->geometry().translated(screen.canvas()->mapTo(&screen, QPoint(0, 0)));
            const double best = edgeContrast(image, box);
            // Faint boxes are gathered first and reported together, with their measured ratios,
            // instead of stopping at the first.
            if (best < 3) {
                faint.append(QStringLiteral("%1: %2").arg(name).arg(best));
            }
        }
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral(", "))));
    }

    void partialSelectionThroughTheNavigator_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("chosen lines") << QStringLiteral("chosen");
        QTest::newRow("back") << QStringLiteral("back");
        QTest::newRow("an empty list") << QStringLiteral("empty");
    }
    // Opens the partial close over a half-entered payment and checks what each kind of answer does
    // to it. The payable total is the 6.0 passed in, not the 8,70 of the two lines, so the two
    // sources cannot be confused.
    void partialSelectionThroughTheNavigator() {
        QFETCH(QString, answer);
        const QList<LinhaPos> lines{line("1", "Bica", "3", "7,50"), line("2", "Água", "1", "1,20")};
        Navigator navigator;
        navigator.resize(1280, 800);
        navigator.show();
        navigator.push(new NavigatorPage);
        auto* screen = new ClassicPaymentScreen(inputs(6.0, lines));
        PageResult<std::optional<ClassicPaymentRequest>> closed;
        auto closing = record(navigator.push<ClassicPaymentRequest>(screen), &closed);
        ClassicPaymentState& state = screen->state();
        // Leaves one part of 4,00 and a typed 2, which together cover 6,00. Both kinds of entry
        // must be there to see whether the answer clears or keeps them.
        for (const char* key : {"4", "efectua", "2"}) {
            step(state, key);
        }

        buttonLabelled(*screen, "Parcial")->click();
        // A QPointer turns null when the page is destroyed, which is how the wait further down
        // knows that the first page is gone.
        QPointer<PosPartialCloseScreen> partial =
            qobject_cast<PosPartialCloseScreen*>(navigator.currentPage());
        QVERIFY(partial);
        QVERIFY(state.busy());
        if (answer == u"chosen") {
            // Two of the three units of the first line.
            partial->state().change(0, +1);
            partial->state().change(0, +1);
            partial->continueButton()->click();
        } else if (answer == u"back") {
            partial->finish();
        } else {
            // An empty list must act like going back: nothing chosen, and the payment as it was.
            partial->finish(QVariant::fromValue(QList<PosPartialCloseLine>{}));
        }
        POS_TRY_VERIFY(!state.busy());
        QCOMPARE(navigator.currentPage(), screen);

        ClassicButton* parcial = buttonLabelled(*screen, "Parcial");
        if (answer == u"chosen") {
            QVERIFY(parcial->selected());
            // A new selection changes what is to be paid, so parts and typed amount start afresh.
            // The new total is 7,50 / 3 × 2 = 5,00.
            QVERIFY(state.parts().isEmpty());
            QCOMPARE(state.typedText(), u"");
            QCOMPARE(state.payableTotal(), 5.0);
            QCOMPARE(state.amountBoxText(), u"5,00");
        } else {
            QVERIFY(!parcial->selected());
            QCOMPARE(state.parts().size(), 1);
            QCOMPARE(state.typedText(), u"2");
            QCOMPARE(state.payableTotal(), 6.0);
        }

        // A second opening is a page of its own, with nothing chosen: the
        // first one is gone (a new page may well take its address).
        POS_TRY_VERIFY(partial.isNull());
        buttonLabelled(*screen, "Parcial")->click();
        auto* again = qobject_cast<PosPartialCloseScreen*>(navigator.currentPage());
        QVERIFY(again);
        // The first choice is not carried over to the new page. Leaving this page without an
        // answer also keeps the earlier choice, as the request checked at the end still holds it.
        QCOMPARE(again->state().chosenLineCount(), 0);
        again->finish();
        POS_TRY_VERIFY(!state.busy());

        buttonLabelled(*screen, "Inserir/Fechar")->click();
        POS_TRY_VERIFY(closed.done());
        // The page closed with a request rather than empty; the reads below depend on it.
        QVERIFY(closed.value());
        if (answer == u"chosen") {
            QCOMPARE(closed.value()->amount, u"5.00");
            QCOMPARE(closed.value()->parts.size(), 0);
            QCOMPARE(closed.value()->partialLines.size(), 1);
            QCOMPARE(closed.value()->partialLines.first().quantidadeEscolhida, 2.0);
            // The line handed on carries the total of the two chosen units, not the full 7,50.
            QCOMPARE(closed.value()->partialLines.first().toLinhaPos().valorLinhaTotal, u"5,00");
        } else {
            QCOMPARE(closed.value()->amount, u"6.00");
            // The part of 4,00 plus the typed 2, which finishing turned into a second part.
            QCOMPARE(closed.value()->parts.size(), 2);
            QVERIFY(closed.value()->partialLines.isEmpty());
        }
    }

    void leavingGivesNothing_data() {
        QTest::addColumn<bool>("voltar");
        QTest::newRow("Voltar") << true;
        QTest::newRow("route closed") << false;
    }
    // Two ways out, the back button and a page change the user did not ask for. Both must still
    // deliver a result, an empty one, or a caller waiting for the payment would wait on.
    void leavingGivesNothing() {
        QFETCH(bool, voltar);
        Navigator navigator;
        navigator.push(new NavigatorPage);
        auto* screen = new ClassicPaymentScreen(inputs(10));
        PageResult<std::optional<ClassicPaymentRequest>> closed;
        auto closing = record(navigator.push<ClassicPaymentRequest>(screen), &closed);
        if (voltar) {
            buttonLabelled(*screen, "Voltar")->click();
        } else {
            navigator.replace(new NavigatorPage);
        }
        POS_TRY_VERIFY(closed.done());
        QCOMPARE(closed.value(), std::nullopt);
    }

    void pendingFunctionsOpenANotice_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("title");
        QTest::newRow("notes") << QStringLiteral("Observações") << QStringLiteral("Observações");
        QTest::newRow("percent") << QStringLiteral("0,0") << QStringLiteral("Desconto percentual");
        QTest::newRow("value") << QStringLiteral("0") << QStringLiteral("Desconto em valor");
    }
    // Functions without a connection must open a notice with their own title and leave the payment
    // alone.
    void pendingFunctionsOpenANotice() {
        QFETCH(QString, control);
        QFETCH(QString, title);
        Navigator navigator;
        navigator.resize(1280, 800);
        navigator.show();
        auto* screen = new ClassicPaymentScreen(inputs(10));
        navigator.push(screen);
        QAbstractButton* tapped = buttonLabelled(*screen, control);
        if (control == u"Observações") {
            // The notes control is looked up by its accessible name instead of a label, among
            // buttons of the general Qt type.
            for (QAbstractButton* candidate : screen->findChildren<QAbstractButton*>()) {
                if (candidate->accessibleName() == control) {
                    tapped = candidate;
                }
            }
        }
        // "0" is also an amount key: the discount button is the small one.
        if (control == u"0") {
            // Told apart by height in design units, which stays the same at the 1280x800 window
            // used here.
            for (ClassicButton* candidate : screen->findChildren<ClassicButton*>()) {
                if (candidate->label() == control &&
                    screen->canvas()->designRect(candidate).height() < 20) {
                    tapped = candidate;
                }
            }
        }
        QVERIFY(tapped);
        tapped->click();
        POS_TRY_COMPARE(navigator.dialogCount(), 1);
        QLabel* heading = navigator.currentDialog()->findChild<QLabel*>("dialogTitle");
        QCOMPARE(heading->text(), title);
        QCOMPARE(navigator.currentDialog()->findChild<QLabel*>("dialogText")->text(),
                 u"A ligação desta função ao POS ainda está pendente.");
        navigator.currentDialog()->findChild<QPushButton*>()->click();
        POS_TRY_COMPARE(navigator.dialogCount(), 0);
        // The amount was not touched. Had the "0" gone to the amount key, the box would now read
        // "0".
        QCOMPARE(screen->state().amountBoxText(), u"10,00");
    }

    // The direction is set for the whole application, so the right-to-left row would otherwise
    // carry over into the tests after it. Qt Test calls this even when a row has failed.
    void cleanup() { QApplication::setLayoutDirection(Qt::LeftToRight); }

    // The parts list reads the same in either direction of the interface:
    // the type code at the left, the method after it, the amount at the right.
    void partsKeepTheirCells_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void partsKeepTheirCells() {
        QFETCH(Qt::LayoutDirection, direction);
        // Set before the screen is built, so that it is laid out in this direction from the start.
        QApplication::setLayoutDirection(direction);
        ClassicPaymentScreen screen(inputs(4.80));
        // Parts of 2,00 and 1,50 make 3,50, below the 4,80 total, so Efectua accepts both.
        for (const char* action : {"2", "efectua", "pay:Visa", "1", ",", "5", "efectua"}) {
            step(screen.state(), action);
        }
        // The design size, so the rectangles below can be given in design units and still match
        // what is drawn.
        screen.resize(970, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen, kBackstopMs));
        const QList<DrawnRun> runs = drawnRuns(&screen);
        // Rows of 17 from 214, 250 wide from 14; the code's column is 34 wide.
        const struct {
            QString code;
            QString method;
            QString amount;
        } parts[] = {{u"N"_s, u"Dinheiro"_s, u"2,00 €"_s}, {u"V"_s, u"Visa"_s, u"1,50 €"_s}};
        // Tops at 214 and 231. The amount cell ends at 184 + 80 = 264, the right edge of a list
        // that starts at 14 and is 250 wide.
        for (int i = 0; i < 2; ++i) {
            const qreal top = 214 + 17 * i;
            QCOMPARE(readLeftToRight(runs, QRectF(14, top, 36, 17)), parts[i].code);
            QCOMPARE(readLeftToRight(runs, QRectF(50, top, 120, 17)), parts[i].method);
            QCOMPARE(readLeftToRight(runs, QRectF(184, top, 80, 17)), parts[i].amount);
        }
        // The heading takes 20 from 194 and so ends at 214, where the first row begins.
        QCOMPARE(readLeftToRight(runs, QRectF(14, 194, 250, 20)), u"TP  *               Valor"_s);
    }

    void screenshots() {
        const QSize window(1280, 800);
        {
            ClassicPaymentInputs in = inputs(23.40);
            ClassicPaymentScreen screen(in);
            // The five parts make 15,50, and the 6 left typed is within the 7,90 still due, so the
            // picture shows a full list with an entry in progress.
            for (const char* action :
                 {"5", "efectua", "pay:Visa", "4", ",", "5", "efectua", "pay:Multibanco", "3",
                  "efectua", "pay:Cheque", "2", "efectua", "pay:Numerário", "1", "efectua", "6"}) {
                step(screen.state(), action);
            }
            // Makes sure that none of the parts was refused before the picture is saved.
            QCOMPARE(screen.state().parts().size(), 5);
            saveSnapshot(&screen, window, "payment_restaurante_five_parts");
        }
        {
            ClassicPaymentInputs in = inputs(9.80);
            in.hidePosition = true;
            in.brand = ClassicBrand::vuzuzor;
            ClassicPaymentScreen screen(in);
            saveSnapshot(&screen, window, "payment_mesazero");
        }
        {
            Navigator navigator;
            navigator.resize(window);
            navigator.show();
            // The line totals add up to the 14,20 passed in: 2,40 + 7,00 + 4,80.
            ClassicPaymentInputs in = inputs(
                14.20, {line("1", "Bica", "3", "2,40"), line("2", "Tosta mista", "2", "7,00"),
                        line("3", "Água 50 cl", "4", "4,80")});
            in.positionLabel = QStringLiteral("Comanda");
            in.positionText = QStringLiteral("1024");
            in.brand = ClassicBrand::zivizidi;
            auto* screen = new ClassicPaymentScreen(in);
            navigator.push(screen);
            buttonLabelled(*screen, "Parcial")->click();
            auto* partial = qobject_cast<PosPartialCloseScreen*>(navigator.currentPage());
            QVERIFY(partial);
            partial->state().change(1, +1);
            partial->state().change(2, +1);
            partial->continueButton()->click();
            // The answer reaches the payment screen after the click, so the picture waits until
            // the screen is no longer busy.
            POS_TRY_VERIFY(!screen->state().busy());
            saveSnapshot(&navigator, window, "payment_partial_selection");
        }
    }
};

// Supplies main() with the application object the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstClassicPayment)
#include "tst_classic_payment.moc"
