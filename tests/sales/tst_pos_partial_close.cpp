// The partial-close view: which lines it offers, how steps move quantities,
// what it sums and returns, and how it looks in both directions.
#include "client/pos_money.h"
#include "i18n/pos_locale_controller.h"
#include "sales/pos_partial_close_screen.h"
#include "support/backstop.h"
#include "support/page_result.h"
#include "support/page_snapshot.h"
#include "ui/frame_locale.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"

#include <QAbstractButton>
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
        out.append(QStringLiteral("%1:%2/%3")
                       .arg(chosen.numeroLinhaDocumento)
                       .arg(chosen.quantidadeEscolhida)
                       .arg(chosen.quantidadeLinha));
    }
    return out;
}

QString cardText(const PosPartialCloseScreen& screen, int index, const char* name) {
    return screen.findChildren<QWidget*>("partialLine").at(index)->findChild<QLabel*>(name)->text();
}

bool highlighted(const PosPartialCloseScreen& screen, int index) {
    return screen.findChildren<QWidget*>("partialLine").at(index)->property("highlighted").toBool();
}

QList<LinhaPos> ticketOf(int count) {
    QList<LinhaPos> out;
    for (int i = 1; i <= count; ++i) {
        out.append(line(QString::number(i), QString::number(i), "3", "1,50", "4,50",
                        QStringLiteral("Artigo %1").arg(i)));
    }
    return out;
}

}  // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TstPosPartialClose : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(PosTheme::apply(*qApp)); }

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
        QTest::newRow("three lines, one chosen")
            << three << QList<Step>{{1, +1}} << true << "2,00 €"
            << "4,00 €" << 1 << QStringList{"2:1/1"};
        QTest::newRow("the ticket's order whatever the order of steps")
            << three << QList<Step>{{2, +1}, {0, +1}} << true << "4,00 €"
            << "2,00 €" << 2 << QStringList{"1:1/1", "3:1/1"};
        QTest::newRow("3 at 7,50, two chosen")
            << QList<LinhaPos>{line("1", "1", "3", "2,50", "7,50")} << QList<Step>{{0, +1}, {0, +1}}
            << true << "5,00 €"
            << "2,50 €" << 1 << QStringList{"1:2/3"};
        QTest::newRow("minus on nothing, plus past the line")
            << QList<LinhaPos>{line("1", "1", "2", "1", "2"), line("2", "2", "1", "1", "1")}
            << QList<Step>{{0, -1}, {0, +1}, {0, +1}, {0, +1}} << true << "2,00 €"
            << "1,00 €" << 1 << QStringList{"1:2/2"};
        QTest::newRow("lines that cannot be billed are not offered")
            << QList<LinhaPos>{line("1", "1", "0", "1", "1"), line("2", "2", "1", "0", "0"),
                               line("3", "3", "2", "1", "2")}
            << QList<Step>{{0, +1}} << true << "1,00 €"
            << "1,00 €" << 1 << QStringList{"3:1/2"};
        QTest::newRow("2,5 up to its whole quantity")
            << QList<LinhaPos>{line("1", "1", "2,5", "2", "5"), line("2", "2", "1", "1", "1")}
            << QList<Step>{{0, +1}, {0, +1}, {0, +1}} << true << "5,00 €"
            << "1,00 €" << 1 << QStringList{"1:2.5/2.5"};
        QTest::newRow("2,5 back to 0,5")
            << QList<LinhaPos>{line("1", "1", "2,5", "2", "5"), line("2", "2", "1", "1", "1")}
            << QList<Step>{{0, +1}, {0, +1}, {0, +1}, {0, -1}, {0, -1}} << true << "1,00 €"
            << "5,00 €" << 1 << QStringList{"1:0.5/2.5"};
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
        QTest::newRow("a shared key: plus on the full line raises nothing")
            << shared << QList<Step>{{0, +1}, {0, +1}} << true << "4,00 €"
            << "8,00 €" << 2 << QStringList{"5:1/1", "5:1/3"};
        QTest::newRow("a shared key: plus on the full line lowers nothing")
            << shared << QList<Step>{{1, +1}, {1, +1}, {0, +1}} << true << "6,00 €"
            << "6,00 €" << 2 << QStringList{"5:1/1", "5:2/3"};
        QTest::newRow("a shared key: minus on the small line clears both")
            << shared << QList<Step>{{1, +1}, {1, +1}, {0, -1}} << false << "0,00 €"
            << "12,00 €" << 0 << QStringList{};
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
        for (const Step& s : steps) {
            screen.stepButton(s.index, s.step)->click();
        }
        PosPartialCloseState& state = screen.state();
        QCOMPARE(returned(state), result);
        QCOMPARE(state.canContinue(), canContinue);
        QCOMPARE(screen.continueButton()->isEnabled(), canContinue);
        QCOMPARE(PosPartialCloseState::formatAmount(state.chosenTotal()), chosen);
        QCOMPARE(PosPartialCloseState::formatAmount(state.leftOpen()), open);
        QCOMPARE(state.chosenLineCount(), count);
        QCOMPARE(screen.findChildren<QWidget*>("partialLine").size(), state.lines().size());

        // What the payment screen makes of it never exceeds the lines.
        double sum = 0;
        for (const PosPartialCloseLine& picked : state.selectedLines()) {
            sum += PosMoney::parseMoney(picked.toLinhaPos().valorLinhaTotal);
        }
        QCOMPARE(PosPartialCloseState::formatAmount(sum), chosen);
    }

    void cardsShowTheirQuantity() {
        PosPartialCloseScreen screen(
            QStringLiteral("12"), {line("1", "1", "3", "2,50", "7,50"),
                                   line("2", "2", "2,5", "2", "5"), line("3", "3", "1", "1", "1")});
        screen.stepButton(0, +1)->click();
        screen.stepButton(0, +1)->click();
        screen.stepButton(1, +1)->click();
        screen.stepButton(1, +1)->click();
        screen.stepButton(1, +1)->click();
        QCOMPARE(cardText(screen, 0, "chosenQuantity"), u"2");
        QCOMPARE(cardText(screen, 0, "lineQuantity"), u"de 3");
        QCOMPARE(cardText(screen, 1, "chosenQuantity"), u"2,500");
        QCOMPARE(cardText(screen, 1, "lineQuantity"), u"de 2,500");
        QCOMPARE(cardText(screen, 2, "chosenQuantity"), u"0");
        QVERIFY(highlighted(screen, 0) && highlighted(screen, 1) && !highlighted(screen, 2));
        screen.stepButton(0, -1)->click();
        screen.stepButton(0, -1)->click();
        QVERIFY(!highlighted(screen, 0));
    }

    void sharedLinesShowTheirOwnCap() {
        PosPartialCloseScreen screen(QStringLiteral("12"),
                                     {line("5", "1", "1", "2", "2"), line("5", "2", "3", "2", "6"),
                                      line("6", "3", "1", "1", "1")});
        for (int i = 0; i < 3; ++i) {
            screen.stepButton(1, +1)->click();
        }
        QCOMPARE(cardText(screen, 0, "chosenQuantity"), u"1");
        QCOMPARE(cardText(screen, 1, "chosenQuantity"), u"3");
        QVERIFY(highlighted(screen, 0));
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
        screen->stepButton(2, +1)->click();
        if (continued) {
            screen->continueButton()->click();
        } else {
            screen->findChild<QToolButton*>()->click();
        }
        POS_TRY_VERIFY(result.done());
        QCOMPARE(result.value().has_value(), continued);
        if (continued) {
            QCOMPARE(result.value()->size(), 1);
            QCOMPARE(*result.value(), QList{PosPartialCloseLine::fromLinha(ticketOf(3).at(2), 1)});
        }
    }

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
        lines[1].flavours = QStringLiteral("Sem cebola; bem passado");
        Navigator navigator;
        auto* screen = new PosPartialCloseScreen(QStringLiteral("Mesa 12"), lines);
        navigator.push(screen);
        screen->stepButton(0, +1)->click();
        screen->stepButton(0, +1)->click();
        screen->stepButton(1, +1)->click();
        const QImage shot = renderPage(&navigator, QSize(1280, 800));
        QVERIFY(!saveSnapshot(&navigator, QSize(1280, 800), "partial_close_" + language).isEmpty());
        // Every line whole, its chosen quantity as stepped on the side the text
        // starts from, its description after it, and each of them drawn.
        const QList<QWidget*> cards = screen->findChildren<QWidget*>("partialLine");
        QCOMPARE(cards.size(), 4);
        const QStringList chosen{"2", "1", "0", "0"};
        for (int i = 0; i < cards.size(); ++i) {
            QVERIFY(shownWhole(cards[i]));
            QCOMPARE(cardText(*screen, i, "chosenQuantity"), chosen[i]);
            auto* description = cards[i]->findChild<QLabel*>("lineDescription");
            auto* quantity = cards[i]->findChild<QLabel*>("chosenQuantity");
            QVERIFY(shownWhole(description) && shownWhole(quantity));
            const int descriptionX = description->mapTo(&navigator, QPoint()).x();
            const int quantityX = quantity->mapTo(&navigator, QPoint()).x();
            QCOMPARE(quantityX < descriptionX, direction == Qt::LeftToRight);
            for (const QLabel* label : {description, quantity}) {
                QVERIFY2(inked(shot, QRect(label->mapTo(&navigator, QPoint()), label->size())),
                         qPrintable(label->text()));
            }
        }
        QVERIFY(shownWhole(screen->continueButton()));
        QVERIFY(screen->continueButton()->isEnabled());
        qApp->setLayoutDirection(Qt::LeftToRight);
        PosLocaleController::followDevice();
    }
};

QTEST_MAIN(TstPosPartialClose)
#include "tst_pos_partial_close.moc"
