// The classic canvas places and scales real child widgets; the sprite
// button draws its frames, announces itself and runs its action.
#include "support/backstop.h"
#include "support/manual_animation_clock.h"
#include "support/page_snapshot.h"
#include "ui/classic_button.h"
#include "ui/classic_canvas.h"
#include "ui/classic_label.h"
#include "ui/classic_theme.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace std::chrono_literals;

// Lets a data table hold a Fit in a column and QFETCH take it out again. The macro specialises a
// template, so it has to stand at global scope, ahead of the tests that use the type.
Q_DECLARE_METATYPE(DesignSurface::Fit)

using namespace Qt::StringLiterals;

namespace {

// In design pixels of the 970 x 600 canvas: it reaches from 480 to 955 across and from 90 to 585
// down. Both far edges matter to the expected rectangles below, which come from scaled edges
// rather than from a scaled width and height.
const QRectF kArticleArea(480, 90, 475, 495);

// Brings a widget on screen at a given size and lets its pending events run, so that geometry,
// fonts and drawing can be read straight afterwards. The size is set before show(), so the first
// layout is already at that size. It also serves to resize a widget that is already shown, as
// selfDrawnTextsLookLikeStyledOnes() does.
void settle(QWidget& widget, QSize size) {
    widget.resize(size);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, kBackstopMs));
    QApplication::processEvents();
}

// Paints the widget over a transparent picture. DrawChildren alone leaves out the window
// background, so a pixel the widget does not paint keeps alpha 0; the check for round corners
// depends on that. Pictures of widgets of equal size can be compared with QCOMPARE directly.
QImage rendered(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Compares channel by channel and ignores alpha. With a tolerance of 24 against white, a pixel of
// 231, 231, 231 still counts as white and one of 230 in a channel does not.
bool near(QRgb a, QRgb b, int tolerance = 8) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace

// Qt Test runs the private slots in the order they stand here, and a slot with a _data partner
// once for each row of its table. The tests build their own widgets, but the application's style
// sheet and layout direction are shared: a test that changes one has to put it back for those that
// follow.
class TstClassicCanvas : public QObject {
    Q_OBJECT

  private slots:
    // Comes before the other tests, and a failure here keeps them from running. The sizes and the
    // family name they compare hold only for the registered fonts.
    void initTestCase() { QVERIFY(ClassicTheme::registerFonts()); }

    // Uniform takes the smaller of the two ratios and centres the canvas; Stretch scales each axis
    // by its own. At 1280 x 800 the ratios are 1.3196 and 1.3333. Uniform puts the top at 90 x
    // 1.3196 plus a margin of 4.1, so 123, while Stretch puts it at 90 x 1.3333 = 120.
    void childrenSitAtTheirScaledRectangle_data() {
        QTest::addColumn<DesignSurface::Fit>("fit");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("expected");
        using Fit = DesignSurface::Fit;
        QTest::newRow("design size") << Fit::Uniform << QSize(970, 600) << QRect(480, 90, 475, 495);
        QTest::newRow("uniform 1280 x 800")
            << Fit::Uniform << QSize(1280, 800) << QRect(633, 123, 627, 653);
        // The scale is 400 / 970 = 0.4124, so the canvas is 247 high with 326 above it. The top
        // edge falls at 363.4 and the bottom at 567.5, rounded to 363 and 568. Hence a height of
        // 205, where 495 x 0.4124 rounded by itself would give 204.
        QTest::newRow("uniform tall and narrow")
            << Fit::Uniform << QSize(400, 900) << QRect(198, 363, 196, 205);
        QTest::newRow("stretched design size")
            << Fit::Stretch << QSize(970, 600) << QRect(480, 90, 475, 495);
        QTest::newRow("stretched 1280 x 800")
            << Fit::Stretch << QSize(1280, 800) << QRect(633, 120, 627, 660);
        // Across the scale is 0.4124 and down it is 1.5: the top is 135 and the bottom 877.5,
        // rounded to 878, which leaves a height of 743.
        QTest::newRow("stretched tall and narrow")
            << Fit::Stretch << QSize(400, 900) << QRect(198, 135, 196, 743);
    }
    void childrenSitAtTheirScaledRectangle() {
        QFETCH(DesignSurface::Fit, fit);
        QFETCH(QSize, window);
        QFETCH(QRect, expected);
        ClassicCanvas canvas(fit);
        auto* child = new QWidget;
        canvas.place(child, kArticleArea);
        settle(canvas, window);
        QCOMPARE(child->geometry(), expected);
    }

    // In a window of 400 x 900 the uniform canvas covers about rows 326 to 574. Row 20 therefore
    // lies in the band above it and row 450 on the canvas itself. Stretched, the canvas reaches
    // the window's top, and the same row 20 must lose the surround's colour, also when the fit
    // changes after the canvas was shown.
    void theSurroundShowsOnlyBesideAUniformCanvas() {
        ClassicCanvas canvas;
        settle(canvas, QSize(400, 900));
        const QImage image = rendered(canvas);
        QCOMPARE(QColor(image.pixel(200, 20)), ClassicTheme::surround());
        QVERIFY(QColor(image.pixel(200, 450)) != ClassicTheme::surround());
        canvas.setFit(DesignSurface::Fit::Stretch);
        QVERIFY(QColor(rendered(canvas).pixel(200, 20)) != ClassicTheme::surround());
    }

    // The canvas is uniform, so the font follows the smaller ratio: at 485 x 300 both are 0.5 and
    // 12 becomes 6.
    void fontsAreDesignPixelsThatScale_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("pixels");
        QTest::newRow("design size") << QSize(970, 600) << 12;
        QTest::newRow("1280 x 800") << QSize(1280, 800) << 16;  // 12 x 1.3196
        QTest::newRow("half size") << QSize(485, 300) << 6;
    }
    void fontsAreDesignPixelsThatScale() {
        QFETCH(QSize, window);
        QFETCH(int, pixels);
        // The application's style sheet must not win over the canvas.
        qApp->setStyleSheet(
            QStringLiteral("QWidget { font-family: \"Roboto\"; font-size: 15px; }"));
        ClassicCanvas canvas;
        auto* label = new QLabel(QStringLiteral("Tempo Espera :"));
        canvas.place(label, QRectF(14, 166, 250, 18), ClassicTheme::font(12));
        // Placed without a font, so it must get the theme's own text size, scaled like the rest,
        // and not the 15 pixels of the style sheet.
        auto* plain = new QLabel(QStringLiteral("Total"));
        canvas.place(plain, QRectF(14, 207, 250, 28));
        settle(canvas, window);
        // QFontInfo tells the font that is really used, not the one asked for, so a family that is
        // not installed or a sheet that wins would show here.
        QCOMPARE(QFontInfo(label->font()).pixelSize(), pixels);
        QCOMPARE(QFontInfo(label->font()).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(QFontInfo(plain->font()).pixelSize(),
                 qRound(ClassicTheme::kTextSize * canvas.scale()));
        QCOMPARE(label->palette().color(QPalette::WindowText), ClassicTheme::text());
        // The sheet belongs to the application, not to the canvas: left in place, it would style
        // the widgets of later tests too.
        qApp->setStyleSheet(QString());
    }

    // Measures the distance between two lines from the picture. Both lines hold the same word, so
    // their first inked rows lie exactly one line apart. The tall L fills the rows from its top to
    // the baseline without a break, so the gap under the dot of the i does not count as a new
    // line. The window has the design size, so the font is 20 pixels unscaled.
    void canvasTextsKeepTheirLineHeight() {
        ClassicCanvas canvas;
        auto* label = new ClassicLabel(QStringLiteral("Linha\nLinha"));
        label->setWordWrap(true);
        canvas.place(label, QRectF(14, 286, 250, 100), ClassicTheme::font(20));
        settle(canvas, QSize(970, 600));
        QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // The first row with ink of each line.
        QList<int> starts;
        bool inked = false;
        for (int y = 0; y < image.height(); ++y) {
            bool row = false;
            for (int x = 0; x < image.width() && !row; ++x) {
                // Dark enough to be text on the white ground; the faint rim of antialiased letters
                // stays above 160 and is left out.
                row = qGray(image.pixel(x, y)) < 160;
            }
            // A line starts where an inked row follows one without ink; the rows after it only
            // carry the state on.
            if (row && !inked) {
                starts.append(y);
            }
            inked = row;
        }
        QCOMPARE(starts.size(), 2);
        QVERIFY(qAbs(starts[1] - starts[0] - 23) <= 1);  // 20 x 1.15
        QCOMPARE(QColor(label->palette().color(QPalette::WindowText)), ClassicTheme::text());
    }

    // A text that draws itself in its design font looks as one given that
    // font by the surface, at every scale and whatever the application's sheet.
    void selfDrawnTextsLookLikeStyledOnes_data() {
        // The rows cover scales of 1, 1.3196, 0.5 and 1.333, with a different mix of weight and
        // alignment, since a rounding difference between the two ways of drawing may show at one
        // scale and not at another.
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("alignment");
        const int right = Qt::AlignRight | Qt::AlignVCenter;
        QTest::newRow("design size") << QSize(970, 600) << 12 << false << int(Qt::AlignLeft);
        QTest::newRow("1280 x 800 bold") << QSize(1280, 800) << 22 << true << right;
        QTest::newRow("half size centred") << QSize(485, 300) << 16 << true << int(Qt::AlignCenter);
        QTest::newRow("odd scale") << QSize(1293, 800) << 18 << false << right;
    }
    void selfDrawnTextsLookLikeStyledOnes() {
        QFETCH(QSize, window);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        QFETCH(int, alignment);
        // Family, size and colour of this sheet all differ from the canvas's own, so a text that
        // let any of them through would not match.
        qApp->setStyleSheet(
            QStringLiteral("QWidget { font-family: \"Roboto\"; font-size: 15px; color: red; }"));
        const QRectF place(14, 207, 250, 28);
        const QString text = QStringLiteral("Total 5,10 € Água");
        ClassicCanvas styled;
        // The reference: the surface hands this label its font. The second label below carries the
        // same font itself and is placed without one, with text, alignment and place alike, so
        // that the way the font arrives is the one difference.
        auto* given = new ClassicLabel(text);
        given->setAlignment(Qt::Alignment(alignment));
        styled.place(given, place, ClassicTheme::font(pixels, bold));
        settle(styled, window);
        ClassicCanvas selfDrawn;
        auto* own = new ClassicLabel(text);
        own->setAlignment(Qt::Alignment(alignment));
        own->setDesignFont(ClassicTheme::font(pixels, bold));
        selfDrawn.placeSelfDrawn(own, place);
        // Shown at another size first: it follows the surface.
        settle(selfDrawn, QSize(700, 500));
        // The second size has to replace what the label worked out for 700 x 500, where the scale
        // was 0.7216; a font kept from then would be too small.
        settle(selfDrawn, window);
        // Compared before the pictures, so that a wrong place is reported as such and not as a
        // difference in the drawing.
        QCOMPARE(own->geometry(), given->geometry());
        QCOMPARE(rendered(*own), rendered(*given));
        qApp->setStyleSheet(QString());
    }

    // Uses a placed QLineEdit as a user would, by mouse and keyboard, while the canvas is scaled.
    // The left edge is 375 x 1.333 = 499.9, so 500, and the right one 460 x 1.333 = 613.2, so 613:
    // a width of 113.
    void aTextFieldWorksAtEveryScale() {
        ClassicCanvas canvas;
        auto* field = new QLineEdit;
        canvas.place(field, QRectF(375, 44, 85, 25), ClassicTheme::font(12, true));
        settle(canvas, QSize(1293, 800));  // scale 1.333
        QVERIFY(qAbs(canvas.scale() - 1.333) < 0.001);
        QCOMPARE(field->geometry(), QRect(500, 59, 113, 33));
        canvas.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&canvas, kBackstopMs));
        // The canvas holds the focus at first, so that the click below is what gives it to the
        // field.
        QCOMPARE(QApplication::focusWidget(), &canvas);

        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(10, 16));
        QVERIFY(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("ABC123"));
        QCOMPARE(field->text(), QStringLiteral("ABC123"));
        QCOMPARE(field->cursorPosition(), 6);
        // An on-screen keyboard or input method asks for this rectangle to place itself; it has to
        // be in the field's own coordinates and lie within it.
        QVERIFY(field->rect().contains(field->inputMethodQuery(Qt::ImCursorRectangle).toRect()));
        // The cursor stands at 6, behind the last character, so Shift and Home select the whole
        // text and Backspace then empties the field.
        QTest::keyClick(field, Qt::Key_Home, Qt::ShiftModifier);
        QCOMPARE(field->selectedText(), QStringLiteral("ABC123"));
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QString());
    }

    // A label reads as written in either direction of the interface: its
    // stop after the last letter. Each row has a size of its own, so that no
    // face drawn before stands in for it.
    void buttonLabelsEndWithTheirStop_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("width");
        int width = 91;
        for (const QString& label : {u"Fatura S."_s, u"G. Transp."_s}) {
            QTest::addRow("%s, left to right", qPrintable(label))
                << label << Qt::LeftToRight << width++;
            QTest::addRow("%s, right to left", qPrintable(label))
                << label << Qt::RightToLeft << width++;
        }
    }
    // Finds the stop by its shape in the rendered button, not by asking the text layout. In a
    // right-to-left paragraph a final stop has no direction of its own and would move to the left
    // end of the label, which is what the check of the first column is for.
    void buttonLabelsEndWithTheirStop() {
        QFETCH(QString, label);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, width);
        QApplication::setLayoutDirection(direction);
        ClassicButton button(label, u"pos_botoes_cinza_peq.png"_s, 12);
        settle(button, QSize(width, 25));
        const QImage face = rendered(button);
        // The direction is the application's. It is put back as soon as the picture is taken,
        // because a check that fails further down leaves the function at once.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        // The label's white ink, column by column: its top and bottom row.
        QList<std::pair<int, int>> columns;
        QList<int> xs;
        int top = face.height();
        int bottom = -1;
        for (int x = 0; x < face.width(); ++x) {
            int first = -1;
            int last = -1;
            for (int y = 0; y < face.height(); ++y) {
                if (near(face.pixel(x, y), qRgb(0xff, 0xff, 0xff), 24)) {
                    first = first < 0 ? y : first;
                    last = y;
                }
            }
            if (first >= 0) {
                columns.append({first, last});
                xs.append(x);
                top = std::min(top, first);
                bottom = std::max(bottom, last);
            }
        }
        QVERIFY(!columns.isEmpty());
        const int height = bottom - top + 1;
        // The stop is a short mark on the baseline; a letter stands taller.
        const auto isStop = [&](const std::pair<int, int>& column) {
            return column.second - column.first + 1 < height * 0.35 &&
                   column.first > top + height / 2;
        };
        QVERIFY2(isStop(columns.constLast()), "the label does not end with its stop");
        QVERIFY2(!isStop(columns.constFirst()), "the label starts with a stop");
    }

    // A sprite's white label reads on it at 4.5:1, wherever a screen shows
    // one: keys, category and article tiles, action buttons.
    void whiteLabelsReadOnEverySprite_data() {
        // Keeps sprite, text, font size and button size together as a screen would use them,
        // because the contrast depends on which part of the sprite lies behind the letters.
        QTest::addColumn<QString>("sprite");
        QTest::addColumn<QString>("label");
        QTest::addColumn<qreal>("fontSize");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("selected");
        QTest::newRow("Quick key")
            << u"pos_botoes_linha_e_peq.png"_s << u"Quick"_s << 14.0 << QSize(55, 45) << false;
        QTest::newRow("Fechar key")
            << u"pos_botoes_linha_c_peq.png"_s << u"Fechar"_s << 15.0 << QSize(55, 45) << false;
        QTest::newRow("digit key")
            << u"pos_botoes_azul_peq.png"_s << u"7"_s << 14.0 << QSize(55, 45) << false;
        QTest::newRow("action button")
            << u"pos_botoes_cinza_peq.png"_s << u"Parcial"_s << 12.0 << QSize(75, 25) << false;
        // Adds three rows for each of the five letters: a category tile, the same tile chosen, and
        // an article tile, which takes the larger sprite without "_peq".
        for (const QChar row : u"abcde"_s) {
            const QString category = u"pos_botoes_linha_%1_peq.png"_s.arg(row);
            QTest::addRow("category row %c", row.toLatin1())
                << category << u"Bebidas"_s << 12.0 << QSize(85, 45) << false;
            QTest::addRow("chosen category row %c", row.toLatin1())
                << category << u"Bebidas"_s << 12.0 << QSize(85, 45) << true;
            QTest::addRow("article row %c", row.toLatin1())
                << u"pos_botoes_linha_%1.png"_s.arg(row) << u"Água 50cl"_s << 12.0 << QSize(91, 95)
                << false;
        }
    }
    void whiteLabelsReadOnEverySprite() {
        QFETCH(QString, sprite);
        QFETCH(QString, label);
        QFETCH(qreal, fontSize);
        QFETCH(QSize, size);
        QFETCH(bool, selected);
        ClassicButton button(label, sprite, fontSize);
        button.setSelected(selected);
        settle(button, size);
        const QImage labelled = rendered(button);
        // The same button without its label gives the ground the letters stood on. Both pictures
        // have the same size and state, so they differ only where the label was drawn.
        button.setLabel(QString());
        // Inside the chosen frame's white ring.
        const int ring = selected ? 6 : 0;
        // The ring is white like the label. For a chosen tile of 85 x 45 the area that counts
        // shrinks to 73 x 33.
        const QRect inside = QRect(QPoint(), size).adjusted(ring, ring, -ring, -ring);
        const double ratio = labelContrast(labelled, rendered(button), inside, Qt::white);
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio, 'f', 2)));
    }

    // One accessible interface is asked before and after the changes, so it has to report the
    // button's present state and not a copy from when it was made. A button without an action
    // counts as disabled.
    void buttonAnnouncesItselfByItsAction() {
        ClassicButton button(QStringLiteral("Elim. tudo"),
                             QStringLiteral("pos_botoes_cinza_peq.png"), 12);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Elim. tudo"));
        QVERIFY(accessible->state().disabled);
        button.setOnTap([] {});
        QVERIFY(!accessible->state().disabled);
        // In the text of a Qt button an ampersand marks a shortcut and is not shown; here it is
        // part of a name and must be read out.
        button.setLabel(QStringLiteral("Silva & Filhos"));
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Silva & Filhos"));
    }

    void aTapRunsTheActionIfThereIsOne() {
        ClassicCanvas canvas;
        auto* button = new ClassicButton(QStringLiteral("Inserir"),
                                         QStringLiteral("pos_botoes_cinza_peq.png"), 12);
        canvas.place(button, QRectF(480, 14, 75, 25));
        settle(canvas, QSize(1280, 800));
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));  // no action: nothing
        int taps = 0;
        button->setOnTap([&] { ++taps; });
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // Close to the lower left corner, which is drawn round: the tap counts there as well.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(2, button->height() - 2));
        QCOMPARE(taps, 2);
        // An empty function takes the action away again, and the count stays at 2.
        button->setOnTap({});
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(taps, 2);
    }

    void aTapShowsAShortRipple() {
        ManualAnimationClock animations;
        // No label, so the grey at the tested point comes from the sprite and the ripple alone.
        ClassicButton button(QString(), QStringLiteral("pos_botoes_azul_peq.png"), 12);
        button.setOnTap([] {});
        settle(button, QSize(75, 25));
        const QPoint point(20, 12);
        const int resting = qGray(rendered(button).pixel(point));
        QTest::mousePress(&button, Qt::LeftButton, {}, point);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, point);
        QVERIFY(qGray(rendered(button).pixel(point)) > resting + 10);
        animations.advance(1s);
        // After a second on the test's own clock the point has exactly its resting grey again,
        // without the test having to wait that long.
        QCOMPARE(qGray(rendered(button).pixel(point)), resting);
    }

    // A button changed after it was shown looks as one made that way: what
    // was drawn of it before never shows again.
    void aChangedButtonLooksAsANewOne_data() {
        // Each row differs from the starting button ("Inserir", grey sprite, 12, not selected, 75
        // x 25) in one property, so a failing row names the change that left something old behind.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("sprite");
        QTest::addColumn<qreal>("fontSize");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QSize>("size");
        const QString grey = QStringLiteral("pos_botoes_cinza_peq.png");
        QTest::newRow("label") << u"Eliminar"_s << grey << 12.0 << false << QSize(75, 25);
        QTest::newRow("sprite") << u"Inserir"_s << u"pos_botoes_azul_peq.png"_s << 12.0 << false
                                << QSize(75, 25);
        QTest::newRow("font size") << u"Inserir"_s << grey << 15.0 << false << QSize(75, 25);
        QTest::newRow("selected") << u"Inserir"_s << grey << 12.0 << true << QSize(75, 25);
        QTest::newRow("size") << u"Inserir"_s << grey << 12.0 << false << QSize(99, 33);
    }
    void aChangedButtonLooksAsANewOne() {
        QFETCH(QString, label);
        QFETCH(QString, sprite);
        QFETCH(qreal, fontSize);
        QFETCH(bool, selected);
        QFETCH(QSize, size);
        ClassicButton changed(u"Inserir"_s, QStringLiteral("pos_botoes_cinza_peq.png"), 12);
        settle(changed, QSize(75, 25));
        const QImage before = rendered(changed);
        changed.setLabel(label);
        changed.setSprite(sprite);
        changed.setFontSize(fontSize);
        changed.setSelected(selected);
        changed.resize(size);
        QApplication::processEvents();
        ClassicButton made(label, sprite, fontSize);
        made.setSelected(selected);
        settle(made, size);
        const QImage after = rendered(changed);
        // Without this a change that had no effect at all could pass, if a button made new ignored
        // the property too.
        QVERIFY(after != before);
        QCOMPARE(after, rendered(made));
    }

    // The sheet holds its frames one above the other. The test reads a pixel from each of the
    // first two, at a quarter of the width and half a frame's height, and looks for it at the
    // matching point of the button: 75 / 4 = 18 and 25 / 2 = 12.
    void theSelectedButtonShowsTheSecondFrame() {
        const QImage sheet(QStringLiteral(":/assets/classic/pos_botoes_cinza_peq.png"));
        QVERIFY(!sheet.isNull());
        const int frame = sheet.height() / ClassicButton::kFrames;
        // The middle of the left quarter: clear of the label, the corners and the ring.
        const QRgb normal = sheet.pixel(sheet.width() / 4, frame / 2);
        const QRgb selected = sheet.pixel(sheet.width() / 4, frame + frame / 2);
        // The two frames must differ there by more than the tolerance of 8, or the checks below
        // could not tell one from the other.
        QVERIFY(!near(normal, selected));

        ClassicButton button(QString(), QStringLiteral("pos_botoes_cinza_peq.png"), 12);
        settle(button, QSize(75, 25));
        QVERIFY(near(rendered(button).pixel(18, 12), normal));
        button.setSelected(true);
        QCOMPARE(button.shownFrame(), 1);
        QVERIFY(near(rendered(button).pixel(18, 12), selected));
        // The corners are cut round.
        QCOMPARE(qAlpha(rendered(button).pixel(0, 0)), 0);
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output has to be included after it, or its
// meta-object would not be linked.
QTEST_MAIN(TstClassicCanvas)
#include "tst_classic_canvas.moc"
