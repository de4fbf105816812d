// The keypad, the page arithmetic of the grids and the brand of a server.
#include "sales/classic_brand.h"
#include "sales/classic_keypad.h"
#include "sales/classic_pagination.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

namespace {

// Table-driven Qt tests for the sales controls: keypad editing, page arithmetic, decimal
// formatting and the choice of brand from a server address. The helpers turn inputs and results
// into plain text, so a row can hold a whole key sequence or a whole grid as one string. Qt Test
// calls a slot ending in _data first, then runs the slot of the same name once per row. Rows share
// no state, because each run builds its own keypad or pagination. A name not matched here falls
// back to the quantity, so a misspelt step selects that field instead of failing.
ClassicField fieldNamed(const QString& name) {
    if (name == u"value") {
        return ClassicField::value;
    }
    if (name == u"discount") {
        return ClassicField::discount;
    }
    if (name == u"reference") {
        return ClassicField::reference;
    }
    return ClassicField::quantity;
}

// Gives the active field a readable name for failure messages. The switch has no default, so a
// compiler can warn when an enumerator is added without a case; an unlisted value yields an empty
// string, which matches no row.
QString nameOf(ClassicField field) {
    switch (field) {
        case ClassicField::quantity:
            return QStringLiteral("quantity");
        case ClassicField::value:
            return QStringLiteral("value");
        case ClassicField::discount:
            return QStringLiteral("discount");
        case ClassicField::reference:
            return QStringLiteral("reference");
    }
    return {};
}

// "#field" selects a field, "*" multiplies, "@next" is the KeyPad button,
// anything else is a key.
void run(ClassicKeypad& keypad, const QStringList& steps) {
    // Steps run strictly in order on the same keypad, since each result depends on the text and
    // the active field left by the previous step. A "*" or "@next" never reaches press().
    for (const QString& step : steps) {
        if (step.startsWith(u'#')) {
            keypad.select(fieldNamed(step.mid(1)));
        } else if (step == u"*") {
            keypad.multiplyTarget();
        } else if (step == u"@next") {
            keypad.selectNextForMesaZero();
        } else {
            keypad.press(step);
        }
    }
}

// quantity|value|discount|reference
QString textsOf(const ClassicKeypad& keypad) {
    // Empty fields still keep their separators, so "|||" means that all four are empty and
    // "|1,25||" that only the value is filled.
    return QStringList{keypad.value(ClassicField::quantity), keypad.value(ClassicField::value),
                       keypad.value(ClassicField::discount), keypad.value(ClassicField::reference)}
        .join(u'|');
}

QStringList slotsOf(const ClassicPagination& pages) {
    QStringList out;
    for (int slot = 0; slot < pages.slotCount(); ++slot) {
        const std::optional<int> item = pages.item(slot);
        // Tests the optional and not the number in it, so item 0 prints as "0" and only a slot
        // without an item prints as "-".
        out.append(item ? QString::number(*item) : QStringLiteral("-"));
    }
    return out;
}

}  // namespace

class TstClassicControls : public QObject {
    Q_OBJECT

  private slots:
    // The active column matters as much as the texts: a refused key must leave both as they were.
    // Values in a row follow the order of the addColumn calls.
    void keypadSequences_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("texts");
        QTest::addColumn<QString>("active");

        QTest::newRow("a leading zero of the quantity is replaced")
            << QStringList{"0", "5"} << "5|||"
            << "quantity";
        QTest::newRow("ten digits keep nine")
            << QString("1 2 3 4 5 6 7 8 9 0").split(u' ') << "123456789|||"
            << "quantity";
        QTest::newRow("a third decimal is refused")
            << QStringList{"#value", "1", ",", "2", "5", "9"} << "|1,25||"
            << "value";
        QTest::newRow("a comma on an empty value") << QStringList{"#value", ","} << "|0,||"
                                                   << "value";
        QTest::newRow("a second comma is refused")
            << QStringList{"#value", "3", ",", ",", "5"} << "|3,5||"
            << "value";
        QTest::newRow("discount of 100 takes no further digit")
            << QStringList{"#discount", "1", "0", "0", "0"} << "||100|"
            << "discount";
        // The comma itself is accepted because "100," is still 100; the 5 would make 100,5 and is
        // dropped, leaving the comma in the text.
        QTest::newRow("discount above 100 by its decimals is refused")
            << QStringList{"#discount", "1", "0", "0", ",", "5"} << "||100,|"
            << "discount";
        QTest::newRow("the reference takes no comma")
            << QStringList{"#reference", "7", ",", "1"} << "|||71"
            << "reference";
        QTest::newRow("the reference takes nine digits")
            << QString("#reference 1 2 3 4 5 6 7 8 9 0").split(u' ') << "|||123456789"
            << "reference";
        QTest::newRow("C empties only the active field")
            << QStringList{"4", "#value", "2", "C"} << "4|||"
            << "value";
        // "12" is refused as a whole: a key is a single step, not a run of digits to be typed one
        // after the other.
        QTest::newRow("other keys are ignored") << QStringList{"x", "12", "-", ""} << "|||"
                                                << "quantity";
        // The star moves on to the value and fills an empty quantity with 1, so the multiplication
        // has a factor.
        QTest::newRow("star from an empty quantity") << QStringList{"*"} << "1|||"
                                                     << "value";
        QTest::newRow("star twice goes back to the quantity") << QStringList{"*", "*"} << "1|||"
                                                              << "quantity";
        // The first star goes from the discount to the value and leaves the 3 alone. The second
        // one, pressed on the value, returns to the discount, the last field picked by select().
        QTest::newRow("star keeps a typed quantity and returns to the field chosen last")
            << QStringList{"3", "#discount", "*", "*"} << "3|||"
            << "discount";
        // Four presses from the initial quantity give value, discount, quantity, value; the
        // reference is not part of the cycle.
        QTest::newRow("KeyPad cycles quantity, value, discount")
            << QStringList{"@next", "@next", "@next", "@next"} << "|||"
            << "value";
        QTest::newRow("KeyPad from the reference goes to the quantity")
            << QStringList{"#reference", "@next"} << "|||"
            << "quantity";
    }
    void keypadSequences() {
        QFETCH(QStringList, steps);
        QFETCH(QString, texts);
        QFETCH(QString, active);
        ClassicKeypad keypad;
        run(keypad, steps);
        QCOMPARE(textsOf(keypad), texts);
        QCOMPARE(nameOf(keypad.activeField()), active);
    }

    // Counts the signals over one long sequence. The eight are: the 5, the select, two accepted
    // nines, the KeyPad step, the star, setReference and clear. The x and the third 9 add none.
    void keypadSignalsEveryChangeOnly() {
        ClassicKeypad keypad;
        QSignalSpy changed(&keypad, &ClassicKeypad::changed);
        keypad.press(QStringLiteral("5"));
        keypad.press(QStringLiteral("x"));  // refused: no change
        keypad.select(ClassicField::discount);
        keypad.press(QStringLiteral("9"));
        keypad.press(QStringLiteral("9"));
        keypad.press(QStringLiteral("9"));  // 999 is above 100: refused
        // The calls inside these two comparisons change the keypad and emit a signal each, so
        // removing either would alter the count below.
        QCOMPARE(keypad.selectNextForMesaZero(), ClassicField::quantity);
        QCOMPARE(keypad.multiplyTarget(), ClassicField::value);
        keypad.setReference(QStringLiteral("ABC"));
        keypad.clear();
        QCOMPARE(changed.count(), 8);
        // clear() empties all four texts, unlike the C key, but the active field stays on the
        // value. The star moved there without counting as a selection, so the last selected field
        // is still the quantity.
        QCOMPARE(textsOf(keypad), QStringLiteral("|||"));
        QCOMPARE(keypad.activeField(), ClassicField::value);
        QCOMPARE(keypad.lastSelectedField(), ClassicField::quantity);
    }

    void formatDecimal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("no comma") << "123"
                                  << "123";
        QTest::newRow("empty integer part") << ",5"
                                            << "0,5";
        // Decimals are cut, not rounded: 1,257 would otherwise become 1,26.
        QTest::newRow("decimals cut to two") << "1,257"
                                             << "1,25";
        // Only the first comma separates; the rest are dropped, so the decimals 2, 3, 4 become 234
        // and are then cut to 23.
        QTest::newRow("every comma joins the decimals") << "1,2,3,4"
                                                        << "1,23";
    }
    void formatDecimal() {
        QFETCH(QString, text);
        QFETCH(QString, formatted);
        QCOMPARE(ClassicKeypad::formatDecimal(text), formatted);
    }

    // When the items fit, every slot can hold one. Otherwise the first two slots of every page
    // stay empty for the paging keys, and a page holds slotCount - 2 items. The labels name the
    // page a key leads to, counted from 1, and wrap at both ends.
    void pagination_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("backward");
        QTest::addColumn<QString>("forward");

        QTest::newRow("no items") << 0 << 10 << 0 << 1 << 0 << "- - - - - - - - - -"
                                  << "< Pag 1"
                                  << "Pag 1 >";
        QTest::newRow("exactly full") << 10 << 10 << 0 << 1 << 0 << "0 1 2 3 4 5 6 7 8 9"
                                      << "< Pag 1"
                                      << "Pag 1 >";
        // Eleven items on ten slots leave 8 per page, hence two pages. From page 0 both keys lead
        // to page 1, so both labels say 2.
        QTest::newRow("one too many, first page")
            << 11 << 10 << 0 << 2 << 0 << "- - 0 1 2 3 4 5 6 7"
            << "< Pag 2"
            << "Pag 2 >";
        QTest::newRow("one too many, second page")
            << 11 << 10 << 1 << 2 << 1 << "- - 8 9 10 - - - - -"
            << "< Pag 1"
            << "Pag 1 >";
        // The stored page is taken modulo the page count: 5 on two pages gives page 1.
        QTest::newRow("a stored page past the end wraps")
            << 11 << 10 << 5 << 2 << 1 << "- - 8 9 10 - - - - -"
            << "< Pag 1"
            << "Pag 1 >";
        // Thirty items at 8 per page need four pages, and -1 wraps to page 3, which starts at item
        // 3 * 8 = 24. Forward from there wraps to the first page.
        QTest::newRow("a stored page of -1 is the last")
            << 30 << 10 << -1 << 4 << 3 << "- - 24 25 26 27 28 29 - -"
            << "< Pag 3"
            << "Pag 1 >";
        QTest::newRow("articles: 26 on 25 slots, second page")
            << 26 << 25 << 1 << 2 << 1 << "- - 23 24 25 - - - - - - - - - - - - - - - - - - - -"
            << "< Pag 1"
            << "Pag 1 >";
        QTest::newRow("articles: 25 on 25 slots")
            << 25 << 25 << 3 << 1 << 0
            << "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24"
            << "< Pag 1"
            << "Pag 1 >";
    }
    void pagination() {
        QFETCH(int, count);
        QFETCH(int, slotCount);
        QFETCH(int, stored);
        QFETCH(int, pages);
        QFETCH(int, page);
        QFETCH(QString, shown);
        QFETCH(QString, backward);
        QFETCH(QString, forward);
        const ClassicPagination pagination(count, slotCount, stored);
        QCOMPARE(pagination.pages(), pages);
        QCOMPARE(pagination.page(), page);
        QCOMPARE(slotsOf(pagination).join(u' '), shown);
        QCOMPARE(pagination.label(false), backward);
        QCOMPARE(pagination.label(true), forward);
        // Both neighbours must be valid page indexes even with a single page, where they can only
        // be 0.
        QVERIFY(pagination.next() >= 0 && pagination.next() < pages);
        QVERIFY(pagination.previous() >= 0 && pagination.previous() < pages);
    }

    void paginationCapacity() {
        QCOMPARE(ClassicPagination(10, 10, 0).capacity(), 10);
        QCOMPARE(ClassicPagination(11, 10, 0).capacity(), 8);
        QCOMPARE(ClassicPagination(26, 25, 0).capacity(), 23);
        // Slots outside the grid give no item instead of failing, on either side of the range 0 to
        // 9.
        QVERIFY(!ClassicPagination(11, 10, 0).item(10));
        QVERIFY(!ClassicPagination(11, 10, 0).item(-1));
    }

    // Two slots go to the keys, so five items on two slots would leave no room for any item. Three
    // slots are the smallest grid that can page: one item each, five pages. A grid of no slots and
    // a negative count are refused too.
    void paginationRefusesGridsWithoutRoomForKeys() {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ClassicPagination(5, 2, 0));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ClassicPagination(0, 0, 0));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ClassicPagination(-1, 10, 0));
        QCOMPARE(ClassicPagination(5, 3, 0).pages(), 5);
    }

    void brandForServer_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<ClassicBrand>("brand");
        // Surrounding spaces, the scheme, mixed case and a trailing slash must not hide the word
        // being looked for.
        QTest::newRow("zivizidi in any case")
            << " https://POS.ZiviZidi.pt/ " << ClassicBrand::zivizidi;
        QTest::newRow("zarozi") << "zarozi.example.com" << ClassicBrand::zarozi;
        // The host begins with the other brand's word, so this row fixes the precedence between
        // the two and not their position in the text.
        QTest::newRow("both words: zivizidi") << "zarozi.zivizidi.pt" << ClassicBrand::zivizidi;
        QTest::newRow("another server") << "pos.example.com" << ClassicBrand::vuzuzor;
        QTest::newRow("empty") << "" << ClassicBrand::vuzuzor;
    }
    void brandForServer() {
        QFETCH(QString, server);
        QFETCH(ClassicBrand, brand);
        QCOMPARE(classicBrandForServer(server), brand);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TstClassicControls)
#include "tst_classic_controls.moc"
