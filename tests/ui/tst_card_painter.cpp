// The kit's cards drawn in pieces look as the rounded rectangle they stand
// for, Qt's own antialiased path, at any size and pixel ratio: pixel for
// pixel, but for the rounding of a curve's edge (two steps of 255 at most).
#include "ui/card_painter.h"
#include "ui/pos_theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

using Colour = PosTheme::Colour;

// The card on a page's ground, as a list paints it.
QImage drawn(QSize size, qreal ratio, const QRect& card, Colour fill, Colour outline, bool pieces) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(PosTheme::colour(Colour::background));
    QPainter painter(&image);
    if (pieces) {
        CardPainter::paintCard(painter, card, fill, outline);
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(PosTheme::colour(outline), 1));
        painter.setBrush(PosTheme::colour(fill));
        painter.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), CardPainter::kRadius,
                                CardPainter::kRadius);
    }
    return image;
}

// The largest difference of one channel over the two pictures.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

}  // namespace

Q_DECLARE_METATYPE(PosTheme::Colour)

class TstCardPainter : public QObject {
    Q_OBJECT

  private slots:
    void piecesLookAsTheRoundedCard_data() {
        QTest::addColumn<QRect>("card");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<Colour>("fill");
        QTest::addColumn<Colour>("outline");
        QTest::newRow("a product's card")
            << QRect(8, 6, 760, 64) << 1.0 << Colour::surface << Colour::outlineVariant;
        QTest::newRow("grey, at twice the pixels")
            << QRect(8, 6, 348, 84) << 2.0 << Colour::disabledSurface << Colour::outlineVariant;
        QTest::newRow("chosen, the smallest in pieces")
            << QRect(3, 4, 27, 27) << 1.0 << Colour::chosenSurface << Colour::chosenOutline;
        QTest::newRow("too small for pieces")
            << QRect(3, 4, 20, 44) << 1.0 << Colour::primaryContainer << Colour::primary;
        QTest::newRow("too small for straight edges")
            << QRect(3, 4, 20, 26) << 1.0 << Colour::surface << Colour::outlineVariant;
        QTest::newRow("one pixel of edge")
            << QRect(5, 2, 28, 28) << 1.0 << Colour::surface << Colour::outlineVariant;
        QTest::newRow("a line's row")
            << QRect(7, 9, 718, 57) << 1.0 << Colour::background << Colour::outlineVariant;
        QTest::newRow("pressed") << QRect(1, 1, 300, 120) << 1.0 << Colour::primaryContainer
                                 << Colour::outline;
        QTest::newRow("chosen, odd sizes")
            << QRect(2, 3, 401, 33) << 1.0 << Colour::chosenSurface << Colour::primary;
    }
    void piecesLookAsTheRoundedCard() {
        QFETCH(QRect, card);
        QFETCH(qreal, ratio);
        QFETCH(Colour, fill);
        QFETCH(Colour, outline);
        const QSize size = card.size() + QSize(16, 12);
        const QImage pieces = drawn(size, ratio, card, fill, outline, true);
        // The second card from the corners the first one kept.
        QCOMPARE(drawn(size, ratio, card, fill, outline, true), pieces);
        const QImage whole = drawn(size, ratio, card, fill, outline, false);
        QVERIFY2(largestDifference(pieces, whole) <= 2,
                 qPrintable(QString::number(largestDifference(pieces, whole))));
    }
};

QTEST_MAIN(TstCardPainter)
#include "tst_card_painter.moc"
