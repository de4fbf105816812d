// The partial-close view: which lines it offers, how steps move quantities,
// what it sums and returns, and how it looks in both directions.
#include "client/pos_money.h"
#include "i18n/pos_locale_controller.h"
#include "sales/partial_close_lines.h"
#include "sales/pos_partial_close_screen.h"
#include "support/backstop.h"
#include "support/page_result.h"
#include "support/page_snapshot.h"
#include "ui/frame_locale.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"
#include "ui/record_list_view.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

struct Step {
    int index;
    int step;
};

// Builds a ticket line from texts as they come from the server side, with a decimal comma. Mind
// the order: the document line number comes before the line number, the reverse of the struct's
// fields. The reference is the same A1 throughout, so lines differ by their numbers, amounts and
// description.
LinhaPos line(const QString& document, const QString& number, const QString& quantity,
              const QString& value, const QString& total, const QString& description = "Bica") {
    return LinhaPos{.numeroLinha = number,
                    .numeroLinhaDocumento = document,
                    .referencia = QStringLiteral("A1"),
                    .descricao = description,
                    .quantidade = quantity,
                    .valor = value,
                    .valorLinhaTotal = total};
}

// Each returned line as "document line:chosen/whole".
QStringList returned(const PosPartialCloseState& state) {
    QStringList out;
    for (const PosPartialCloseLine& chosen : state.selectedLines()) {
        // Quantities are written by QString::arg with a decimal point, so "2,5" on the ticket is
        // compared as "2.5" here.
        out.append(QStringLiteral("%1:%2/%3")
                       .arg(chosen.numeroLinhaDocumento)
                       .arg(chosen.quantidadeEscolhida)
                       .arg(chosen.quantidadeLinha));
    }
    return out;
}

// The row is the place among the offered cards, the same index that tapStep and stepRect take.
QModelIndex card(const PosPartialCloseScreen& screen, int index) {
    return screen.lines()->model()->index(index, 0);
}

bool highlighted(const PosPartialCloseScreen& screen, int index) {
    return card(screen, index).data(RecordListModel::ChosenRole).toBool();
}

// A tap on a step button of an offered line, the view shown in its window.
void tapStep(PosPartialCloseScreen& screen, int index, int step) {
    // For a screen inside a navigator this is the navigator's window, so the same helper serves
    // the bare screen and the pushed one.
    QWidget* window = screen.window();
    // Sized and shown on the first tap only. Button positions need a laid-out view, and later taps
    // must not reset the window.
    if (!window->isVisible()) {
        window->resize(1280, 800);
        window->show();
    }
    // The card is scrolled into view before stepRect is asked, because the rectangle is in
    // viewport coordinates and changes with scrolling.
    screen.lines()->reveal(index);
    // A real click on the viewport, so the test covers finding the button under the pointer as
    // well as the state behind it.
    QTest::mouseClick(screen.lines()->viewport(), Qt::LeftButton, {},
                      screen.stepRect(index, step).center());
}

// Lines numbered from 1, each 3 at 1,50 with a total of 4,50. The document number equals the line
// number, so no two share a key and a step moves one line alone.
QList<LinhaPos> ticketOf(int count) {
    QList<LinhaPos> out;
    for (int i = 1; i <= count; ++i) {
        out.append(line(QString::number(i), QString::number(i), "3", "1,50", "4,50",
                        QStringLiteral("Artigo %1").arg(i)));
    }
    return out;
}

}  // namespace

// Stands at file scope because the macro specialises a Qt template, which cannot be done inside
// the unnamed namespace. It lets a test column carry a list of steps.
Q_DECLARE_METATYPE(QList<Step>)

class TstPosPartialClose : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(PosTheme::apply(*qApp)); }

    // The key is the trimmed document line number, or the trimmed line number when the first is
    // blank. With neither, reference, description and amount are joined by bars, as in
    // A1|Bica|0,70.
    void keys_data() {
        QTest::addColumn<LinhaPos>("line");
        QTest::addColumn<QString>("key");
        QTest::newRow("document line number") << line(" 7 ", "3", "1", "1", "1") << "7";
        QTest::newRow("line number") << line(" ", " 3 ", "1", "1", "1") << "3";
        QTest::newRow("neither") << line("", "", "1", "0,70", "0,70") << "A1|Bica|0,70";
    }
    void keys() {
        QFETCH(LinhaPos, line);
        QFETCH(QString, key);
        QCOMPARE(PosPartialCloseState::keyOf(line), key);
    }

    // Each row gives the ticket, the taps in order, and then what must follow: whether the user
    // may go on, the chosen and open amounts as shown, the number of chosen lines and the returned
    // lines. Going on needs something chosen and something left open.
    void steps_data() {
        QTest::addColumn<QList<LinhaPos>>("lines");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<bool>("canContinue");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("open");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("result");

        QTest::newRow("one line of one: all of it is not partial")
            << QList<LinhaPos>{line("1", "1", "1", "2", "2")} << QList<Step>{{0, +1}} << false
            << "2,00 €"
            << "0,00 €" << 1 << QStringList{"1:1/1"};
        const QList<LinhaPos> three{line("1", "1", "1", "1", "1,00"),
                                    line("2", "2", "1", "2", "2,00"),
                                    line("3", "3", "1", "3", "3,00")};
        // The ticket totals 6,00. Choosing the second line whole takes 2,00 and leaves 4,00.
        QTest::newRow("three lines, one chosen")
            << three << QList<Step>{{1, +1}} << true << "2,00 €"
            << "4,00 €" << 1 << QStringList{"2:1/1"};
        QTest::newRow("the ticket's order whatever the order of steps")
            << three << QList<Step>{{2, +1}, {0, +1}} << true << "4,00 €"
            << "2,00 €" << 2 << QStringList{"1:1/1", "3:1/1"};
        // The amount is a share of the line's total: two of three from 7,50 give 5,00 and leave
        // 2,50. A single line is enough to go on as long as part of it stays open.
        QTest::newRow("3 at 7,50, two chosen")
            << QList<LinhaPos>{line("1", "1", "3", "2,50", "7,50")} << QList<Step>{{0, +1}, {0, +1}}
            << true << "5,00 €"
            << "2,50 €" << 1 << QStringList{"1:2/3"};
        // The first minus finds nothing to lower and leaves no debt, so the next plus gives 1, the
        // one after 2, and the last stops at the line's 2.
        QTest::newRow("minus on nothing, plus past the line")
            << QList<LinhaPos>{line("1", "1", "2", "1", "2"), line("2", "2", "1", "1", "1")}
            << QList<Step>{{0, -1}, {0, +1}, {0, +1}, {0, +1}} << true << "2,00 €"
            << "1,00 €" << 1 << QStringList{"1:2/2"};
        QTest::newRow("lines that cannot be billed are not offered")
            << QList<LinhaPos>{line("1", "1", "0", "1", "1"), line("2", "2", "1", "0", "0"),
                               line("3", "3", "2", "1", "2")}
            << QList<Step>{{0, +1}} << true << "1,00 €"
            << "1,00 €" << 1 << QStringList{"3:1/2"};
        // Three taps go 1, 2, 2.5: the last step is cut to what is left of the line, so a
        // fractional quantity can be chosen whole.
        QTest::newRow("2,5 up to its whole quantity")
            << QList<LinhaPos>{line("1", "1", "2,5", "2", "5"), line("2", "2", "1", "1", "1")}
            << QList<Step>{{0, +1}, {0, +1}, {0, +1}} << true << "5,00 €"
            << "1,00 €" << 1 << QStringList{"1:2.5/2.5"};
        QTest::newRow("2,5 back to 0,5")
            << QList<LinhaPos>{line("1", "1", "2,5", "2", "5"), line("2", "2", "1", "1", "1")}
            << QList<Step>{{0, +1}, {0, +1}, {0, +1}, {0, -1}, {0, -1}} << true << "1,00 €"
            << "5,00 €" << 1 << QStringList{"1:0.5/2.5"};
        // The last minus would lead to -0.5 and stops at 0. The line then drops out of the result,
        // and with nothing chosen the user cannot go on.
        QTest::newRow("2,5 back to nothing")
            << QList<LinhaPos>{line("1", "1", "2,5", "2", "5"), line("2", "2", "1", "1", "1")}
            << QList<Step>{{0, +1}, {0, +1}, {0, +1}, {0, -1}, {0, -1}, {0, -1}} << false
            << "0,00 €"
            << "6,00 €" << 0 << QStringList{};
        // One document line of 1 and of 3: each capped at its own quantity.
        const QList<LinhaPos> shared{line("5", "1", "1", "2", "2,00"),
                                     line("5", "2", "3", "2", "6,00"),
                                     line("6", "3", "1", "4", "4,00")};
        QTest::newRow("a shared key: both move, each at most its own")
            << shared << QList<Step>{{1, +1}, {1, +1}, {1, +1}} << true << "8,00 €"
            << "4,00 €" << 2 << QStringList{"5:1/1", "5:3/3"};
        // The first tap brings both lines to 1. At the second the tapped line is already full, so
        // its partner stays at 1 too, though it has room for 3. Chosen are 2,00 and 2,00.
        QTest::newRow("a shared key: plus on the full line raises nothing")
            << shared << QList<Step>{{0, +1}, {0, +1}} << true << "4,00 €"
            << "8,00 €" << 2 << QStringList{"5:1/1", "5:1/3"};
        // Two taps on the larger line leave the pair at 1 and 2. Plus on the full line must not
        // pull the partner down to the tapped line's cap of 1.
        QTest::newRow("a shared key: plus on the full line lowers nothing")
            << shared << QList<Step>{{1, +1}, {1, +1}, {0, +1}} << true << "6,00 €"
            << "6,00 €" << 2 << QStringList{"5:1/1", "5:2/3"};
        // The tapped line decides: it goes from 1 to 0 and its partner follows from 2 straight to
        // 0, not to 1.
        QTest::newRow("a shared key: minus on the small line clears both")
            << shared << QList<Step>{{1, +1}, {1, +1}, {0, -1}} << false << "0,00 €"
            << "12,00 €" << 0 << QStringList{};
        // The same at two unit prices: each line is scaled by its own ratio.
        const QList<LinhaPos> twoPrices{line("5", "1", "1", "2", "2,00"),
                                        line("5", "2", "3", "2,50", "7,50"),
                                        line("6", "3", "1", "4", "4,00")};
        // At quantity 1 the first line counts 2,00 and the second a third of 7,50, that is 2,50.
        // Together they make 4,50 of 13,50. Using one price for both would give 4,00 or 5,00.
        QTest::newRow("a shared key at two prices: one step")
            << twoPrices << QList<Step>{{1, +1}} << true << "4,50 €"
            << "9,00 €" << 2 << QStringList{"5:1/1", "5:1/3"};
        // The first line stays at its whole 2,00, the second counts two thirds of 7,50, so the sum
        // is 7,00. The count is 2 because it counts lines, not keys.
        QTest::newRow("a shared key at two prices: two steps")
            << twoPrices << QList<Step>{{1, +1}, {1, +1}} << true << "7,00 €"
            << "6,50 €" << 2 << QStringList{"5:1/1", "5:2/3"};
        QTest::newRow("a shared key at two prices: both whole")
            << twoPrices << QList<Step>{{1, +1}, {1, +1}, {1, +1}} << true << "9,50 €"
            << "4,00 €" << 2 << QStringList{"5:1/1", "5:3/3"};
    }
    void steps() {
        QFETCH(QList<LinhaPos>, lines);
        QFETCH(QList<Step>, steps);
        QFETCH(bool, canContinue);
        QFETCH(QString, chosen);
        QFETCH(QString, open);
        QFETCH(int, count);
        QFETCH(QStringList, result);
        PosPartialCloseScreen screen(QStringLiteral("12"), lines);
        // The taps go through the shown view, so the state checked below is reached the way a user
        // reaches it.
        for (const Step& s : steps) {
            tapStep(screen, s.index, s.step);
        }
        PosPartialCloseState& state = screen.state();
        QCOMPARE(returned(state), result);
        QCOMPARE(state.canContinue(), canContinue);
        QCOMPARE(screen.continueButton()->isEnabled(), canContinue);
        QCOMPARE(PosPartialCloseState::formatAmount(state.chosenTotal()), chosen);
        QCOMPARE(PosPartialCloseState::formatAmount(state.leftOpen()), open);
        QCOMPARE(state.chosenLineCount(), count);
        // One card per offered line, so a row number can serve as an index into the state's lines.
        QCOMPARE(screen.lines()->model()->rowCount(), state.lines().size());

        // What the payment screen makes of it never exceeds the lines.
        double sum = 0;
        // Each chosen line is turned back into a ticket line and its total text parsed again. The
        // sum must show the same amount as the view did, so rounding a part of a line to text may
        // not add or lose a cent. For one step at two prices that is 2,00 and 2,50 against 4,50.
        for (const PosPartialCloseLine& picked : state.selectedLines()) {
            sum += PosMoney::parseMoney(picked.toLinhaPos().valorLinhaTotal);
        }
        QCOMPARE(PosPartialCloseState::formatAmount(sum), chosen);
    }

    void cardsShowTheirQuantity() {
        PosPartialCloseScreen screen(
            QStringLiteral("12"), {line("1", "1", "3", "2,50", "7,50"),
                                   line("2", "2", "2,5", "2", "5"), line("3", "3", "1", "1", "1")});
        // Two taps bring the first line to 2 of 3, the next three bring the second to its whole
        // 2,5, and the third line is left alone.
        tapStep(screen, 0, +1);
        tapStep(screen, 0, +1);
        tapStep(screen, 1, +1);
        tapStep(screen, 1, +1);
        tapStep(screen, 1, +1);
        QCOMPARE(card(screen, 0).data(PartialCloseLines::ChosenQuantityRole).toString(), u"2");
        QCOMPARE(card(screen, 0).data(PartialCloseLines::LineQuantityRole).toString(), u"de 3");
        // Whole quantities are shown bare, as "2", and fractional ones with three decimals and a
        // comma, unlike the plain number that returned() writes.
        QCOMPARE(card(screen, 1).data(PartialCloseLines::ChosenQuantityRole).toString(), u"2,500");
        QCOMPARE(card(screen, 1).data(PartialCloseLines::LineQuantityRole).toString(), u"de 2,500");
        QCOMPARE(card(screen, 2).data(PartialCloseLines::ChosenQuantityRole).toString(), u"0");
        QVERIFY(highlighted(screen, 0) && highlighted(screen, 1) && !highlighted(screen, 2));
        // Back at 0 the card must lose its highlight, which follows the quantity and not the fact
        // that it was tapped.
        tapStep(screen, 0, -1);
        tapStep(screen, 0, -1);
        QVERIFY(!highlighted(screen, 0));
    }

    // The cards read as the ticket's lines, in its order, a description that
    // looks like markup as its characters; a tap beside the steps changes nothing.
    void cardsReadAsTheLines() {
        PosPartialCloseScreen screen(QStringLiteral("12"),
                                     {line("1", "1", "3", "2,50", "7,50", "<b>Bica</b>"),
                                      line("2", "2", "1", "1,20", "1,20", "Água")});
        tapStep(screen, 0, +1);
        // Three button widths to the left of the centre of "+" lies outside that button, and the
        // click there must leave the 1 chosen above as it is. The expected name below, "1 de 3",
        // shows whether it did.
        const QRect plus = screen.stepRect(0, +1);
        QTest::mouseClick(screen.lines()->viewport(), Qt::LeftButton, {},
                          plus.center() - QPoint(plus.width() * 3, 0));
        // Asks the view's accessible interface as a screen reader would: one child per card, whose
        // name joins the description, reference and total, and the chosen and whole quantity.
        QAccessibleInterface* cards = QAccessible::queryAccessibleInterface(screen.lines());
        QStringList read;
        for (int row = 0; row < cards->childCount(); ++row) {
            read.append(cards->child(row)->text(QAccessible::Name));
        }
        QCOMPARE(read, QStringList({"<b>Bica</b>, A1 • 7,50, 1 de 3", "Água, A1 • 1,20, 0 de 1"}));
        // What the card draws, as plain characters.
        QCOMPARE(card(screen, 0).data(RecordListModel::TitleRole).toString(), "<b>Bica</b>");
        QVERIFY(highlighted(screen, 0) && !highlighted(screen, 1));
    }

    void sharedLinesShowTheirOwnCap() {
        PosPartialCloseScreen screen(QStringLiteral("12"),
                                     {line("5", "1", "1", "2", "2"), line("5", "2", "3", "2", "6"),
                                      line("6", "3", "1", "1", "1")});
        // Just the second card is tapped, three times. Its partner under key 5 rises with it,
        // stops at its own 1 and is highlighted without ever being touched.
        for (int i = 0; i < 3; ++i) {
            tapStep(screen, 1, +1);
        }
        QCOMPARE(card(screen, 0).data(PartialCloseLines::ChosenQuantityRole).toString(), u"1");
        QCOMPARE(card(screen, 1).data(PartialCloseLines::ChosenQuantityRole).toString(), u"3");
        QVERIFY(highlighted(screen, 0));
        // The chosen total is picked as the third label of the summary, so adding or moving a
        // label there breaks this check. The amount is 2,00 from the first line and 6,00 from the
        // second.
        QCOMPARE(
            screen.findChild<QWidget*>("partialSummary")->findChildren<QLabel*>().at(2)->text(),
            u"8,00 €");
    }

    void resultAndBack_data() {
        QTest::addColumn<bool>("continued");
        QTest::newRow("continue") << true;
        QTest::newRow("back") << false;
    }
    void resultAndBack() {
        QFETCH(bool, continued);
        Navigator navigator;
        navigator.push(new NavigatorPage);
        auto* screen = new PosPartialCloseScreen(QStringLiteral("12"), ticketOf(3));
        PageResult<std::optional<QList<PosPartialCloseLine>>> result;
        auto waiting = record(navigator.push<QList<PosPartialCloseLine>>(screen), &result);
        // A line is chosen in both rows, so "back" also proves that a choice already made is
        // dropped.
        tapStep(*screen, 2, +1);
        if (continued) {
            screen->continueButton()->click();
        } else {
            // Takes the first tool button found in the screen as the back button. Another one
            // placed ahead of it would be clicked instead.
            screen->findChild<QToolButton*>()->click();
        }
        POS_TRY_VERIFY(result.done());
        QCOMPARE(result.value().has_value(), continued);
        if (continued) {
            QCOMPARE(result.value()->size(), 1);
            // Compares the whole returned line with one built from the same ticket line at
            // quantity 1, so the other fields must survive the trip too.
            QCOMPARE(*result.value(), QList{PosPartialCloseLine::fromLinha(ticketOf(3).at(2), 1)});
        }
    }

    // The direction is a column of its own because the test sets it on the application itself,
    // next to the language.
    void screenshots_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("pt") << QStringLiteral("pt-PT") << Qt::LeftToRight;
        QTest::newRow("ar") << QStringLiteral("ar") << Qt::RightToLeft;
    }
    void screenshots() {
        QFETCH(QString, language);
        QFETCH(Qt::LayoutDirection, direction);
        PosLocaleController::useConfiguredCode(language);
        qApp->setLayoutDirection(direction);
        QList<LinhaPos> lines{
            line("1", "1", "3", "2,50", "7,50", "Bica"),
            line("2", "2", "2,5", "4,00", "10,00", "Bacalhau à Brás, dose e meia com salada"),
            line("3", "3", "1", "1,20", "1,20", "Água 50 cl"),
            line("4", "4", "2", "6,50", "13,00", "Tosta mista"),
        };
        // The second line gets a long description and extra text, as the hardest case for a card
        // that has to be shown whole.
        lines[1].flavours = QStringLiteral("Sem cebola; bem passado");
        Navigator navigator;
        auto* screen = new PosPartialCloseScreen(QStringLiteral("Mesa 12"), lines);
        navigator.push(screen);
        // Leaves 2 of 3 on the first line and 1 of 2,5 on the second. The other two stay at 0, so
        // cards with and without a choice are in the picture.
        tapStep(*screen, 0, +1);
        tapStep(*screen, 0, +1);
        tapStep(*screen, 1, +1);
        const QImage shot = renderPage(&navigator, QSize(1280, 800));
        QVERIFY(!saveSnapshot(&navigator, QSize(1280, 800), "partial_close_" + language).isEmpty());
        // Every line whole, its chosen quantity as stepped; "−" where the text
        // starts and "+" at the end of the line the language reads (the right,
        // or the left); the quantity drawn beside "−" and the texts after it.
        const RecordListView* list = screen->lines();
        QCOMPARE(list->model()->rowCount(), 4);
        // Rectangles from the list are in viewport coordinates while the picture is of the whole
        // navigator, so they are moved by this offset before pixels are looked at.
        const QPoint origin = list->viewport()->mapTo(&navigator, QPoint());
        const QStringList chosen{"2", "1", "0", "0"};
        for (int i = 0; i < chosen.size(); ++i) {
            const QModelIndex index = list->model()->index(i, 0);
            // All four cards must fit without scrolling; one that is cut off would fail here.
            QVERIFY(list->viewport()->rect().contains(list->paintedRect(index)));
            QCOMPARE(index.data(PartialCloseLines::ChosenQuantityRole).toString(), chosen[i]);
            const QRect minus = screen->stepRect(i, -1);
            const QRect plus = screen->stepRect(i, +1);
            const bool leftToRight = direction == Qt::LeftToRight;
            // For the right-to-left row the comparison has to come out false, so one line checks
            // both directions.
            QCOMPARE(plus.center().x() > minus.center().x(), leftToRight);
            // The quantity's column lies within this much of "−"; the texts beyond it.
            constexpr int kBesideMinus = 90;
            // QRect::right() is the last column inside the rectangle, hence the + 1. With "−"
            // ending at x = 99 the strip covers 100 to 189. Mirrored, with "−" starting at 1000,
            // it covers 910 to 999.
            const int start = leftToRight ? minus.right() + 1 : minus.left() - kBesideMinus;
            const QRect quantity(start, minus.top(), kBesideMinus, minus.height());
            // The texts have what remains between the quantity strip and "+", built from its left
            // edge to its right in either direction so that the rectangle is never inverted.
            const QRect texts = leftToRight ? QRect(QPoint(quantity.right() + 1, minus.top()),
                                                    QPoint(plus.left() - 1, minus.bottom()))
                                            : QRect(QPoint(plus.right() + 1, minus.top()),
                                                    QPoint(quantity.left() - 1, minus.bottom()));
            // A quantity of 0 must be drawn as well, so this holds for the two untouched cards
            // too. The message names the expected quantity when it fails.
            QVERIFY2(inked(shot, quantity.translated(origin)), qPrintable(chosen[i]));
            QVERIFY2(inked(shot, texts.translated(origin)),
                     qPrintable(index.data(RecordListModel::TitleRole).toString()));
        }
        QVERIFY(shownWhole(screen->continueButton()));
        QVERIFY(screen->continueButton()->isEnabled());
        // Direction and language belong to the whole application, so they are put back for
        // whatever runs next.
        qApp->setLayoutDirection(Qt::LeftToRight);
        PosLocaleController::followDevice();
    }
};

QTEST_MAIN(TstPosPartialClose)
#include "tst_pos_partial_close.moc"
