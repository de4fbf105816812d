// Draws assets/logo.png, the sign-in logo: a rounded badge with a receipt and
// the name, at the size the sign-in screen shows it on a double-density
// screen (112 pixels high), so that it is decoded as it stands.
// Run: build/tools/draw_logo assets/Roboto-Medium.ttf assets/logo.png
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        qWarning("usage: draw_logo <Roboto-Medium.ttf> <out.png>");
        return 2;
    }
    const int fontId = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[1]));
    const QString family = QFontDatabase::applicationFontFamilies(fontId).value(0, "Roboto");

    // Drawn on a 720 x 240 grid.
    constexpr qreal kScale = 112.0 / 240.0;
    QImage image(336, 112, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);

    // Badge
    QLinearGradient fill(0, 0, 200, 200);
    fill.setColorAt(0, QColor(0x1e, 0x88, 0xe5));
    fill.setColorAt(1, QColor(0x0d, 0x47, 0xa1));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(20, 20, 200, 200), 44, 44);

    // Receipt with a torn edge
    QPainterPath receipt;
    receipt.moveTo(72, 52);
    receipt.lineTo(168, 52);
    receipt.lineTo(168, 178);
    for (int i = 0; i < 6; ++i) {
        receipt.lineTo(160 - i * 16, 190);
        receipt.lineTo(152 - i * 16, 178);
    }
    receipt.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(receipt);
    p.setPen(QPen(QColor(0x90, 0xa4, 0xae), 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(92, 84, 148, 84);
    p.drawLine(92, 108, 148, 108);
    p.drawLine(92, 132, 124, 132);
    p.setPen(QPen(QColor(0x43, 0xa0, 0x47), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(126, 152), QPointF(138, 164), QPointF(160, 138)}));

    // Name
    QFont font(family);
    font.setPixelSize(120);
    font.setWeight(QFont::Medium);
    p.setFont(font);
    p.setPen(QColor(0x26, 0x32, 0x38));
    p.drawText(QRectF(250, 20, 460, 200), Qt::AlignVCenter | Qt::AlignLeft, "Daduvi");
    p.end();
    return image.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
