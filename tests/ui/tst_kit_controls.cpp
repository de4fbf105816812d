// The kit's controls for every hand and every language: the wheel scrolls the
// page and never a value, digit pads and arrows in right to left, labels that
// read as written in either direction, text that can be read on the grounds
// it stands on, and text shown as the characters it holds.
#include "support/backstop.h"
#include "support/drawn_runs.h"
#include "support/page_snapshot.h"
#include "ui/labelled_choice.h"
#include "ui/pin_keypad.h"
#include "ui/pos_icon.h"
#include "ui/pos_theme.h"
#include "ui/segmented_choice.h"
#include "ui/server_picker.h"
#include "ui/toggle_switch.h"
#include "ui/touch_combo_box.h"

#include <qpa/qwindowsysteminterface.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

using C = PosTheme::Colour;

// Fills a drop-down of one of the tested kinds and hands back the same pointer with its own type,
// so it can wrap a new expression. The second of three entries is chosen, so that a wheel step in
// either direction would change the index.
template <typename Box>
Box* withEntries(Box* box) {
    for (const char* entry : {"Portugal", "Brasil", "España"}) {
        box->addItem(QString::fromLatin1(entry));
    }
    box->setCurrentIndex(1);
    return box;
}

// One control of each kind that takes the wheel, holding a value in the middle of its range.
QWidget* control(const QString& kind, QWidget* parent) {
    // Builds the control a table row names. The values keep clear of the ends of their ranges: at
    // an end, a control that did take the wheel could have nowhere to go and would seem to leave
    // its value alone. A kind not named in the conditions, such as "tab row", ends at the tab bar.
    if (kind == u"touch drop-down") {
        return withEntries(new TouchComboBox(parent));
    }
    if (kind == u"server picker") {
        return withEntries(new ServerPicker(parent));
    }
    if (kind == u"plain drop-down") {
        return withEntries(new QComboBox(parent));
    }
    if (kind == u"labelled drop-down") {
        auto* choice = new LabelledChoice(QStringLiteral("country"), parent);
        choice->setEntries({{"Portugal", "PT"}, {"Brasil", "BR"}, {"España", "ES"}}, "BR");
        return choice;
    }
    if (kind == u"segmented choice") {
        auto* choice = new SegmentedChoice(parent);
        for (int value = 0; value < 3; ++value) {
            choice->addOption(value, QString::number(value));
        }
        choice->setValue(1);
        return choice;
    }
    if (kind == u"spin box") {
        auto* box = new QSpinBox(parent);
        box->setValue(5);
        return box;
    }
    if (kind == u"decimal spin box") {
        auto* box = new QDoubleSpinBox(parent);
        box->setValue(5.5);
        return box;
    }
    if (kind == u"slider") {
        auto* slider = new QSlider(Qt::Horizontal, parent);
        slider->setValue(50);
        return slider;
    }
    auto* tabs = new QTabBar(parent);
    for (const char* tab : {"Mesas", "Balcão", "Caixa"}) {
        tabs->addTab(QString::fromLatin1(tab));
    }
    tabs->setCurrentIndex(1);
    return tabs;
}

// Reads the value whatever the control, for a comparison before and after the wheel. The labelled
// choice wraps a drop-down and is asked for that one's index. Spin boxes give their text, which
// serves the whole and the decimal one alike. The last line takes the widget for a tab bar without
// a check, so a new kind in control() needs its own branch here.
QVariant valueOf(QWidget* widget) {
    if (auto* choice = qobject_cast<LabelledChoice*>(widget)) {
        return choice->comboBox()->currentIndex();
    }
    if (auto* choice = qobject_cast<SegmentedChoice*>(widget)) {
        return choice->value();
    }
    if (auto* box = qobject_cast<QComboBox*>(widget)) {
        return box->currentIndex();
    }
    if (auto* box = qobject_cast<QAbstractSpinBox*>(widget)) {
        return box->text();
    }
    if (auto* slider = qobject_cast<QAbstractSlider*>(widget)) {
        return slider->value();
    }
    return qobject_cast<QTabBar*>(widget)->currentIndex();
}

// The part of a control a finger or the pointer is on: a labelled drop-down's box.
QWidget* face(QWidget* widget) {
    auto* choice = qobject_cast<LabelledChoice*>(widget);
    return choice ? choice->comboBox() : widget;
}

// WCAG 2.1 relative luminance and contrast ratio.
double luminance(const QColor& colour) {
    const auto channel = [](double value) {
        // Undoes the sRGB curve, so that the weights below apply to light and not to stored
        // values. The weights add up to 1: white gives 1 and black 0.
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The order of the colours does not matter. Equal colours give 1, and black on white gives 1.05 /
// 0.05 = 21, the highest value there is.
double contrast(const QColor& a, const QColor& b) {
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// A see-through colour as it shows over an opaque ground.
QColor over(const QColor& top, const QColor& ground) {
    // Black at half opacity over white gives a middle grey of 0.5. The alpha of the ground is not
    // looked at, so it must be opaque; the result is opaque too.
    const double alpha = top.alphaF();
    const auto mix = [alpha](double upper, double lower) {
        return upper * alpha + lower * (1 - alpha);
    };
    return QColor::fromRgbF(float(mix(top.redF(), ground.redF())),
                            float(mix(top.greenF(), ground.greenF())),
                            float(mix(top.blueF(), ground.blueF())));
}

// The columns a colour takes in a picture.
struct Span {
    // An empty span is turned inside out, with first above last, so the first add() sets both ends
    // without a special case.
    int first = std::numeric_limits<int>::max();
    int last = -1;
    void add(int x) {
        first = std::min(first, x);
        last = std::max(last, x);
    }
};

// The sum over three channels, from 0 for equal colours to 765 between black and white; alpha is
// left out.
int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

// Two drawings of a line icon that differ at most by the odd edge pixel.
bool sameInk(const QImage& a, const QImage& b) {
    // Compares the alpha of the pixels only, as the shape of a line icon is in its alpha. The
    // difference is measured against the ink of the first picture: with a total of 100000, it has
    // to stay below 5000, about 20 fully opaque pixels. An empty first picture matches nothing, so
    // an icon that failed to draw cannot pass as equal.
    if (a.size() != b.size()) {
        return false;
    }
    double difference = 0;
    double ink = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int one = qAlpha(a.pixel(x, y));
            difference += std::abs(one - qAlpha(b.pixel(x, y)));
            ink += one;
        }
    }
    return ink > 0 && difference / ink < 0.05;
}

}  // namespace

// Covers the controls under the theme that initTestCase() applies. Most tests come as a table and
// a check that builds fresh widgets for each row. Text, contrast and direction are judged by what
// was drawn, through pictures or recorded text runs. The state the tests share is the
// application's own: its theme, which stays, and its layout direction, which cleanup() resets.
class TstKitControls : public QObject {
    Q_OBJECT

  private slots:
    // The theme sets the look the colour, label and tooltip tests measure, so it has to be in
    // place before a widget is made; if it fails, no test runs.
    void initTestCase() { QVERIFY(PosTheme::apply(*static_cast<QApplication*>(qApp))); }

    // Qt Test calls this after each row, also after one that failed, so a test may switch to right
    // to left without putting it back itself.
    void cleanup() { QApplication::setLayoutDirection(Qt::LeftToRight); }

    void wheelScrollsThePage_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("focused");
        for (const char* kind :
             {"touch drop-down", "server picker", "plain drop-down", "labelled drop-down",
              "segmented choice", "spin box", "decimal spin box", "slider", "tab row"}) {
            // Here the focus is elsewhere on the page. The two rows after the loop repeat a
            // drop-down and a spin box with the focus on them, a state in which Qt's own controls
            // take the wheel readily.
            QTest::newRow(kind) << QString::fromLatin1(kind) << false;
        }
        // Chosen a moment ago, the control keeps the focus: scrolling on still
        // leaves the choice alone.
        QTest::newRow("touch drop-down with the focus")
            << QStringLiteral("touch drop-down") << true;
        QTest::newRow("spin box with the focus") << QStringLiteral("spin box") << true;
    }

    // A real wheel notch from the window system over a control in the middle
    // of a long page: the page moves and the control keeps its value (and
    // does not take the focus from the wheel).
    void wheelScrollsThePage() {
        QFETCH(QString, kind);
        QFETCH(bool, focused);
        QScrollArea area;
        area.setWidgetResizable(true);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        // Has the focus in the rows where the tested control does not, which shows whether the
        // wheel moves it away.
        auto* elsewhere = new QLineEdit(page);
        column->addWidget(elsewhere);
        column->addSpacing(200);
        QWidget* tested = control(kind, page);
        column->addWidget(tested);
        // With 200 above the control and 1500 below it in a window 400 high, the control is in
        // view without scrolling and the page still has room to move down.
        column->addSpacing(1500);
        area.setWidget(page);
        area.resize(400, 400);
        area.show();
        QVERIFY(QTest::qWaitForWindowActive(&area, kBackstopMs));
        QWidget* holder = focused ? face(tested) : elsewhere;
        holder->setFocus();
        // The focus can only be relied on in an active window, hence the wait for activation
        // above; this check makes sure the row really starts in the state it names.
        POS_TRY_VERIFY(holder->hasFocus());
        const QVariant before = valueOf(tested);
        QWindow* window = area.windowHandle();
        // The scroll area is the window itself, so its coordinates serve as the window's.
        const QPoint at = face(tested)->mapTo(&area, face(tested)->rect().center());
        // Goes in at the window system's end, so that Qt itself finds the widget under the point
        // and passes on what that widget ignores. An event sent straight to the control would skip
        // this path. An angle of -120 is one notch, 15 degrees in eighths, towards the user, which
        // scrolls down.
        QWindowSystemInterface::handleWheelEvent(window, at, window->mapToGlobal(at), QPoint(),
                                                 QPoint(0, -120));
        // The event may be queued; it has to be delivered before the results are read.
        QWindowSystemInterface::flushWindowSystemEvents();
        // Checked first: a value that stayed the same proves nothing if the wheel event reached no
        // widget.
        QVERIFY2(area.verticalScrollBar()->value() > 0, "the page did not move");
        QCOMPARE(valueOf(tested), before);
        QVERIFY(holder->hasFocus());
    }

    // The table carries the roles as plain numbers, and textContrast() turns them back into the
    // enum. A new pairing of text and ground in the interface needs a row here to be covered.
    void textContrast_data() {
        QTest::addColumn<int>("text");
        QTest::addColumn<int>("ground");
        const auto row = [](const char* name, C text, C ground) {
            QTest::newRow(name) << int(text) << int(ground);
        };
        row("onSurface on surface", C::onSurface, C::surface);
        row("onSurface on background", C::onSurface, C::background);
        row("onSurface on surfaceVariant", C::onSurface, C::surfaceVariant);
        row("onSurface on primaryContainer", C::onSurface, C::primaryContainer);
        row("onSurface on accentSurface", C::onSurface, C::accentSurface);
        row("onSurface on chosenSurface", C::onSurface, C::chosenSurface);
        row("onSurface on keyTop", C::onSurface, C::keyTop);
        row("onSurface on keyBottom", C::onSurface, C::keyBottom);
        row("ink on surface", C::ink, C::surface);
        row("ink on background", C::ink, C::background);
        row("secondaryText on surface", C::secondaryText, C::surface);
        row("secondaryText on background", C::secondaryText, C::background);
        row("secondaryText on surfaceVariant", C::secondaryText, C::surfaceVariant);
        row("mutedText on surface", C::mutedText, C::surface);
        row("mutedText on background", C::mutedText, C::background);
        row("mutedText on accentSurface", C::mutedText, C::accentSurface);
        row("mutedText on surfaceVariant", C::mutedText, C::surfaceVariant);
        row("primary on surface", C::primary, C::surface);
        row("primary on background", C::primary, C::background);
        row("primary on primaryContainer", C::primary, C::primaryContainer);
        row("primary on accentSurface", C::primary, C::accentSurface);
        row("onPrimary on primary", C::onPrimary, C::primary);
        row("onPrimary on primaryPressed", C::onPrimary, C::primaryPressed);
        row("onPrimary on confirmKeyTop", C::onPrimary, C::confirmKeyTop);
        row("onPrimary on confirmKeyBottom", C::onPrimary, C::confirmKeyBottom);
        row("error on surface", C::error, C::surface);
        row("error on background", C::error, C::background);
        row("success on surface", C::success, C::surface);
        row("success on background", C::success, C::background);
        row("onInverseSurface on inverseSurface", C::onInverseSurface, C::inverseSurface);
        row("onCamera on cameraSurface", C::onCamera, C::cameraSurface);
        row("onCameraSuccess on cameraSurface", C::onCameraSuccess, C::cameraSurface);
        row("sheetText on surface", C::sheetText, C::surface);
        row("onTable on openTableTop", C::onTable, C::openTableTop);
        row("onTable on openTableBottom", C::onTable, C::openTableBottom);
        row("onTable on freeTableTop", C::onTable, C::freeTableTop);
        row("onTable on freeTableBottom", C::onTable, C::freeTableBottom);
    }

    // Every text role of the theme on every ground it is used on reaches
    // WCAG 2.1 AA for body text. Disabled controls are exempt there, and are
    // meant to look faded.
    void textContrast() {
        QFETCH(int, text);
        QFETCH(int, ground);
        const QColor ink = PosTheme::colour(C(text));
        const QColor paper = PosTheme::colour(C(ground));
        // A text colour may be see-through, and what the eye compares is the blend with the
        // ground, so it is mixed before the ratio is taken.
        const double ratio = contrast(over(ink, paper), paper);
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio, 'f', 2)));
    }

    // The hint of an empty field, as the field draws it under the application's style sheet.
    void placeholderContrast() {
        QLineEdit field;
        field.setPlaceholderText(QStringLiteral("Utilizador"));
        // The style sheet reaches the palette when the widget is polished, which otherwise happens
        // at the first show; this field is never shown.
        field.ensurePolished();
        const QColor hint = field.palette().color(QPalette::Active, QPalette::PlaceholderText);
        const QColor paper = PosTheme::colour(C::surface);
        const double ratio = contrast(over(hint, paper), paper);
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio, 'f', 2)));
    }

    // What tells a field or a switch from the page around it stands out of
    // it at 3:1: the outline of a field, a drop-down and a segment, the track
    // of a switch that is off.
    void controlOutlinesStandOut_data() {
        // Five kinds on two grounds, ten rows. An outline can stand out on the page and still be
        // lost on a card, so both are measured.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("ground");
        for (const char* kind :
             {"field", "plain drop-down", "touch drop-down", "segment", "switch"}) {
            QTest::addRow("%s on the page", kind)
                << QString::fromLatin1(kind) << int(C::background);
            QTest::addRow("%s on a card", kind) << QString::fromLatin1(kind) << int(C::surface);
        }
    }
    void controlOutlinesStandOut() {
        QFETCH(QString, kind);
        QFETCH(int, ground);
        QWidget holder;
        QWidget* shown = nullptr;
        QWidget* outlined = nullptr;
        if (kind == u"field") {
            shown = new QLineEdit(QStringLiteral("Padaria"), &holder);
        } else if (kind == u"plain drop-down") {
            shown = withEntries(new QComboBox(&holder));
        } else if (kind == u"touch drop-down") {
            shown = withEntries(new TouchComboBox(&holder));
        } else if (kind == u"segment") {
            auto* choice = new SegmentedChoice(&holder);
            choice->addOption(0, QStringLiteral("Mesas"));
            choice->addOption(1, QStringLiteral("Balcão"));
            choice->setValue(1);
            shown = choice;
            // The value is 1, so button 0 is the segment that is not chosen and has to be told
            // from the page by its outline.
            outlined = choice->button(0);
        } else {
            shown = new ToggleSwitch(&holder);
        }
        // The switch gets 60 across and the others 200; the height is the same touch size for all.
        shown->setGeometry(20, 20, kind == u"switch" ? 60 : 200, PosTheme::minimumTouch);
        holder.resize(240, 90);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder, kBackstopMs));
        // A field that holds the focus is outlined in the accent instead.
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        QVERIFY(!QApplication::focusWidget());
        // For kinds other than the segment, the control measured is the whole control.
        outlined = outlined ? outlined : shown;
        // In the holder's coordinates, since the picture is of the holder and not of the control.
        const QRect box(outlined->mapTo(&holder, QPoint()), outlined->size());
        const QColor paper = PosTheme::colour(C(ground));
        QImage image(holder.size(), QImage::Format_ARGB32_Premultiplied);
        // The render below leaves out the holder's own background, so this fill is the ground the
        // control is seen on. That is how one holder can stand for the page and for a card.
        image.fill(paper);
        holder.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        double ratio = 0;
        if (kind == u"switch") {
            // The off track, beside its knob.
            const QRect track = inkedBounds(image, box, paper);
            QVERIFY(!track.isEmpty());
            // Three quarters along the track, where the knob of a switch that is off does not
            // stand in left to right. A track 40 wide that starts at 30 is read at 60.
            const QPoint beside(track.left() + track.width() * 3 / 4, track.center().y());
            ratio = contrastRatio(image.pixelColor(beside), paper);
        } else {
            ratio = edgeContrast(image, box);
        }
        QVERIFY2(ratio >= 3, qPrintable(QString::number(ratio, 'f', 2)));
    }

    // The knob is at the right for on in left to right and for off in right to left; changing
    // either one moves it to the other side.
    void switchKnobStandsAtTheEndWhenOn_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("knobAtRight");
        QTest::newRow("on, left to right") << Qt::LeftToRight << true << true;
        QTest::newRow("off, left to right") << Qt::LeftToRight << false << false;
        QTest::newRow("on, right to left") << Qt::RightToLeft << true << false;
        QTest::newRow("off, right to left") << Qt::RightToLeft << false << true;
    }
    // A switch reads as the interface does: on, its knob stands at the end
    // the text reads towards, as a mirrored slider's handle would.
    void switchKnobStandsAtTheEndWhenOn() {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, on);
        QFETCH(bool, knobAtRight);
        // Set before the switch is made, so that it has the direction from the start.
        QApplication::setLayoutDirection(direction);
        ToggleSwitch shown;
        shown.setChecked(on);
        shown.resize(shown.sizeHint());
        const QImage face = renderPage(&shown, shown.size());
        // The knob is the widest white run between the ends of the coloured
        // track along its middle row (a focus ring leaves a thin gap too).
        const int middle = face.height() / 2;
        // The columns of the middle row that are not nearly white. Only the first and last matter
        // further on: they bound the search, so that the white page outside the track is not taken
        // for the knob.
        QList<int> track;
        for (int x = 0; x < face.width(); ++x) {
            if (face.pixelColor(x, middle).lightness() < 245) {
                track.append(x);
            }
        }
        QVERIFY(!track.isEmpty());
        int runStart = -1;
        int bestStart = -1;
        int bestLength = 0;
        for (int x = track.constFirst(); x <= track.constLast() + 1; ++x) {
            const bool white =
                x <= track.constLast() && face.pixelColor(x, middle).lightness() >= 245;
            if (white && runStart < 0) {
                runStart = x;
            } else if (!white && runStart >= 0) {
                // A run ends at the first column that is not white, so its length is that column
                // less its start: white from 30 to 49 ends at 50 and is 20 wide.
                if (x - runStart > bestLength) {
                    bestStart = runStart;
                    bestLength = x - runStart;
                }
                runStart = -1;
            }
        }
        // A narrower run would be a gap or a rim and not the knob, and its side would mean
        // nothing.
        QVERIFY2(bestLength >= 10, qPrintable(QString::number(bestLength)));
        // With a track from 2 to 53 and the knob's run from 30 to 49, the knob's middle is 40 and
        // the track's 27.5, so the knob is at the right.
        const double knob = bestStart + bestLength / 2.0;
        QCOMPARE(knob > (track.constFirst() + track.constLast()) / 2.0, knobAtRight);
    }

    // A Portuguese label in a right-to-left interface keeps its order: the
    // stop of an abbreviation after it, a report's number before its name.
    void controlLabelsReadAsWritten_data() {
        // The chip is a push button like the first row. What differs is the label: it starts with
        // a number, which would go to the far end in a right-to-left paragraph.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            const char* side = direction == Qt::LeftToRight ? "left to right" : "right to left";
            QTest::addRow("button, %s", side) << u"button"_qs << u"G. Transp."_qs << direction;
            QTest::addRow("chip, %s", side)
                << u"button"_qs << u"1. Resumo por documento"_qs << direction;
            QTest::addRow("button with an icon, %s", side)
                << u"icon"_qs << u"Nova entrada."_qs << direction;
            QTest::addRow("check box, %s", side)
                << u"check"_qs << u"Leitura contínua."_qs << direction;
        }
    }
    // Shows the control and reads back the text it drew, from left to right by position. Under a
    // right-to-left paragraph "G. Transp." would come out with its last stop in front, and the
    // comparison with the plain label would fail.
    void controlLabelsReadAsWritten() {
        QFETCH(QString, kind);
        QFETCH(QString, label);
        QFETCH(Qt::LayoutDirection, direction);
        QApplication::setLayoutDirection(direction);
        QWidget holder;
        auto* layout = new QVBoxLayout(&holder);
        QAbstractButton* control = nullptr;
        if (kind == u"check") {
            control = new QCheckBox(label, &holder);
        } else {
            control = new QPushButton(label, &holder);
            if (kind == u"icon") {
                // An icon is added because a button with one may lay out its text in another way
                // than a button without.
                control->setIcon(PosIcon::icon(PosIcon::Kind::Add));
            }
        }
        layout->addWidget(control);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder, kBackstopMs));
        QCOMPARE(readLeftToRight(drawnRuns(control), control->rect()), label);
    }

    void dropDownEntriesReadAsWritten_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    // A drop-down's open list reads each entry as written, on the side the
    // interface reads from: a code before its name, a stop after it.
    void dropDownEntriesReadAsWritten() {
        QFETCH(Qt::LayoutDirection, direction);
        QApplication::setLayoutDirection(direction);
        // Two entries start with a code and one ends with a stop, the two places where characters
        // without a strong direction would change sides.
        const QStringList entries{u"00 · Geral"_qs, u"56 · Restauração"_qs,
                                  u"Padaria São João, Lda."_qs};
        QWidget holder;
        auto* box = new TouchComboBox(&holder);
        box->setGeometry(10, 10, 300, PosTheme::minimumTouch);
        for (const QString& entry : entries) {
            box->addItem(entry);
        }
        holder.resize(320, 300);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder, kBackstopMs));
        box->showPopup();
        QWidget* rows = box->view()->viewport();
        // The list opens in a window of its own, so its rows are looked at only once they are
        // visible.
        POS_TRY_VERIFY(rows->isVisible());
        const QList<DrawnRun> runs = drawnRuns(rows);
        for (int row = 0; row < entries.size(); ++row) {
            // In the viewport's coordinates, the same as those of the runs recorded from it, so
            // that each entry is matched with the text in its own row.
            const QRect place = box->view()->visualRect(box->model()->index(row, 0));
            QCOMPARE(readLeftToRight(runs, place), entries[row]);
            const QList<DrawnRun> shown = runsIn(runs, place);
            // The gap on the side where reading starts: from the right edge in right to left, from
            // the left edge otherwise. It must be under a quarter of the row, 75 for a row 300
            // wide. The comparison above has already shown that the row has text, so the first and
            // last run exist.
            const qreal leading = direction == Qt::RightToLeft
                                      ? place.right() - shown.constLast().box.right()
                                      : shown.constFirst().box.left() - place.left();
            QVERIFY2(leading < place.width() / 4.0, qPrintable(entries[row]));
        }
        box->hidePopup();
    }

    // 1-2-3 from the left in both directions, as on phones and payment terminals.
    void digitPadReadsFromTheLeft_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    void digitPadReadsFromTheLeft() {
        QFETCH(Qt::LayoutDirection, direction);
        QApplication::setLayoutDirection(direction);
        QWidget holder;
        // Given the holder as its parent, the layout installs itself there, which is why it is
        // reached through holder.layout() below.
        new QVBoxLayout(&holder);
        auto* pad = new PinKeypad(&holder);
        holder.layout()->addWidget(pad);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder, kBackstopMs));
        // Finds a key by its object name and gives its left edge within its parent. The names are
        // part of what this test relies on: a key that is renamed would not be found.
        const auto x = [pad](const char* key) {
            return pad->findChild<QPushButton*>(QString::fromLatin1(key))->geometry().x();
        };
        QVERIFY(x("pinKey1") < x("pinKey2"));
        QVERIFY(x("pinKey2") < x("pinKey3"));
        QVERIFY(x("pinKey7") < x("pinKey9"));
        // The bottom row as well: erase at the left, 0 in the middle and the action at the right,
        // in both directions.
        QVERIFY(x("pinKeyErase") < x("pinKey0"));
        QVERIFY(x("pinKey0") < x("pinKeyAction"));
    }

    void wideButtonIsAMirrorImage_data() {
        QTest::addColumn<QString>("role");
        // The whole interface right to left (an Arabic one), or the button alone.
        QTest::addColumn<bool>("application");
        // Three roles in two ways of setting the direction, six rows. A button may follow the
        // interface and yet miss a direction set on itself alone, so both are tried.
        for (const bool application : {true, false}) {
            const char* where = application ? "the interface" : "the button alone";
            QTest::addRow("plain, %s", where) << QString() << application;
            QTest::addRow("primary, %s", where) << QStringLiteral("primary") << application;
            QTest::addRow("text, %s", where) << QStringLiteral("text") << application;
        }
    }

    // Right to left, a wide button shows its text before its icon, the pair
    // centred where the left-to-right one stands; and the whole button takes
    // a tap, beside its text on either side.
    void wideButtonIsAMirrorImage() {
        QFETCH(QString, role);
        QFETCH(bool, application);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* button = new QPushButton(
            QString::fromUtf8("\u0627\u0644\u0625\u0639\u062F\u0627\u062F\u0627\u062A"));
        layout->addWidget(button);
        // Set before the window is shown: a style sheet that selects by a property reads it when
        // the widget is polished, and a later change would not restyle the button by itself.
        button->setProperty("role", role);
        QPixmap square(24, 24);
        // One flat colour, so that the icon can be found by an exact match and everything else
        // that stands out counts as text.
        square.fill(Qt::red);
        button->setIcon(QIcon(square));
        button->setIconSize(QSize(24, 24));
        window.resize(344, 72);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Switches the direction, takes a picture of the button and returns the columns its icon
        // and its text cover. It looks at 17 rows around the middle and leaves 8 columns at each
        // side out, so that the button's border is not taken for text.
        const auto spans = [&](Qt::LayoutDirection direction) {
            if (application) {
                QApplication::setLayoutDirection(direction);
            } else {
                button->setLayoutDirection(direction);
            }
            const QImage shot = button->grab().toImage();
            // Taken from the button itself, above the text, because the roles have different
            // grounds.
            const QColor ground = shot.pixelColor(shot.width() / 2, 6);
            Span icon;
            Span text;
            for (int y = shot.height() / 2 - 8; y <= shot.height() / 2 + 8; ++y) {
                for (int x = 8; x < shot.width() - 8; ++x) {
                    const QColor colour = shot.pixelColor(x, y);
                    if (colour == QColor(Qt::red)) {
                        icon.add(x);
                    } else if (distance(colour, ground) > 120) {
                        text.add(x);
                    }
                }
            }
            return std::pair{icon, text};
        };
        const auto [ltrIcon, ltrText] = spans(Qt::LeftToRight);
        // Called second on purpose: the button stays right to left for the taps further down.
        const auto [rtlIcon, rtlText] = spans(Qt::RightToLeft);
        QVERIFY(button->isRightToLeft());
        QVERIFY(ltrIcon.last < ltrText.first);
        QVERIFY2(rtlText.last < rtlIcon.first, qPrintable(QStringLiteral("text %1..%2, icon %3..%4")
                                                              .arg(rtlText.first)
                                                              .arg(rtlText.last)
                                                              .arg(rtlIcon.first)
                                                              .arg(rtlIcon.last)));
        const int right = button->width() - 1;
        // In a mirror image column x moves to right - x. On a button 320 wide, an icon that starts
        // at 100 has to end at 219 after the switch. The text gets a wider margin, since its place
        // is mirrored but its letters are not, and their edges differ from side to side.
        QVERIFY(qAbs(right - rtlIcon.last - ltrIcon.first) <= 2);
        QVERIFY(qAbs(right - rtlText.last - ltrText.first) <= 4);

        // A tap left of the text, halfway to the button's edge, and one right
        // of the icon: both the button's.
        QSignalSpy clicked(button, &QPushButton::clicked);
        const int middle = button->height() / 2;
        // The points come from the measured spans and lie well beside the drawn content, so a
        // button that took taps on its text or icon alone would count fewer than two.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(rtlText.first / 2, middle));
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint((rtlIcon.last + right) / 2, middle));
        QCOMPARE(clicked.count(), 2);
        // Its place spans the row it stands in.
        QCOMPARE(button->geometry().width(), window.contentsRect().width() -
                                                 layout->contentsMargins().left() -
                                                 layout->contentsMargins().right());
    }

    void labelsShowMarkupAsItsCharacters_data() {
        QTest::addColumn<QString>("name");
        // Harmless samples of the three sorts: markup that changes the font, that makes a link and
        // that would load a file.
        QTest::newRow("bold") << QStringLiteral("<b>Ana</b>");
        QTest::newRow("link") << QStringLiteral("<a href=\"https://example.com\">Ana</a>");
        QTest::newRow("picture") << QStringLiteral("<img src=\"file:///etc/hostname\">");
    }

    // A label that has not chosen a format draws a name from the server that
    // looks like markup as the characters it holds: as wide as they are.
    void labelsShowMarkupAsItsCharacters() {
        QFETCH(QString, name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* label = new QLabel(name);
        layout->addWidget(label);
        layout->addStretch();
        // Compares the width of the drawn ink with the width of the raw characters. Taken as
        // markup, "<b>Ana</b>" would draw three letters only and come out far narrower than its
        // ten characters.
        const QImage shot = renderPage(&window, {700, 120});
        const QRect drawn =
            inkedBounds(shot, label->geometry(), window.palette().color(window.backgroundRole()));
        const int expected = label->fontMetrics().horizontalAdvance(name);
        QVERIFY2(qAbs(drawn.width() - expected) <= 4,
                 qPrintable(QStringLiteral("drawn %1 px, the characters take %2")
                                .arg(drawn.width())
                                .arg(expected)));
        // A QLabel starts out with a format that guesses whether a text is markup. The test sets
        // none itself, so plain text here shows that the application changed that default.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    // Markup the application writes itself and means stays markup.
    void aLabelThatMeansMarkupKeepsIt() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* label = new QLabel;
        // Chosen before the text is set, as the application's code would do it. The label has then
        // made its choice, and the plain default must not replace it.
        label->setTextFormat(Qt::RichText);
        label->setText(QStringLiteral("<b>Ana</b>"));
        layout->addWidget(label);
        layout->addStretch();
        const QImage shot = renderPage(&window, {700, 120});
        const QRect drawn =
            inkedBounds(shot, label->geometry(), window.palette().color(window.backgroundRole()));
        QFont bold = label->font();
        // As markup the tags vanish and the name is bold, so the expected width is that of three
        // bold letters and not of the whole string.
        bold.setBold(true);
        const int expected = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Ana"));
        QVERIFY2(qAbs(drawn.width() - expected) <= 4,
                 qPrintable(QStringLiteral("drawn %1 px, the bold name takes %2")
                                .arg(drawn.width())
                                .arg(expected)));
        QCOMPARE(label->textFormat(), Qt::RichText);
    }

    // A tooltip is a label too: a name in it shows as its characters.
    void tooltipsShowMarkupAsItsCharacters() {
        QWidget window;
        window.resize(300, 200);
        window.show();
        const QString name = QStringLiteral("<b>Ana</b>");
        QToolTip::showText(window.mapToGlobal(QPoint(20, 20)), name, &window);
        QLabel* tip = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // Qt shows a tooltip in a private class without a public header, so it can be found
            // only by its class name among the top-level windows. Hidden ones are passed over.
            if (top->inherits("QTipLabel") && top->isVisible()) {
                tip = qobject_cast<QLabel*>(top);
            }
        }
        QVERIFY(tip);
        QCOMPARE(tip->text(), name);
        QCOMPARE(tip->textFormat(), Qt::PlainText);
        // Only a lower limit, as the tip adds margins of its own. Read as markup, the text would
        // need less room than its characters.
        QVERIFY(tip->sizeHint().width() >= tip->fontMetrics().horizontalAdvance(name));
        QToolTip::hideText();
    }

    // A way to go points the way the interface reads; other icons stay as drawn.
    void arrowsFollowTheReadingDirection_data() {
        // Three icons that point along the reading direction and two that do not, so that turning
        // every icon round would fail as surely as turning none.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("back") << int(PosIcon::Kind::Back) << true;
        QTest::newRow("chevron") << int(PosIcon::Kind::ChevronRight) << true;
        QTest::newRow("sign-in") << int(PosIcon::Kind::SignIn) << true;
        QTest::newRow("refresh") << int(PosIcon::Kind::Refresh) << false;
        QTest::newRow("search") << int(PosIcon::Kind::Search) << false;
    }

    void arrowsFollowTheReadingDirection() {
        QFETCH(int, kind);
        QFETCH(bool, mirrored);
        const QIcon icon = PosIcon::icon(PosIcon::Kind(kind), Qt::black);
        const QImage leftToRight = icon.pixmap(QSize(24, 24), 2).toImage();
        // The icon was made before the switch, so the same QIcon has to look at the direction when
        // it is drawn and not keep the one it was made under.
        QApplication::setLayoutDirection(Qt::RightToLeft);
        const QImage rightToLeft = icon.pixmap(QSize(24, 24), 2).toImage();
        const QImage fromLabel = PosIcon::pixmap(PosIcon::Kind(kind), 24, Qt::black).toImage();
        // A picture that is its own mirror image would satisfy both comparisons below, so the
        // drawing must have a left and a right.
        QVERIFY(!sameInk(leftToRight, leftToRight.mirrored(true, false)));
        QCOMPARE(sameInk(rightToLeft, leftToRight.mirrored(true, false)), mirrored);
        // The counterpart of the line above: an icon that must not turn has to match its first
        // drawing, and one that must turn has to differ from it.
        QCOMPARE(sameInk(rightToLeft, leftToRight), !mirrored);
        // Labels take a pixmap instead of an icon, and that way has to give the same drawing at
        // the same size, since sameInk() turns down pictures of different sizes.
        QVERIFY(sameInk(fromLabel, rightToLeft));
    }
};

QTEST_MAIN(TstKitControls)
#include "tst_kit_controls.moc"
