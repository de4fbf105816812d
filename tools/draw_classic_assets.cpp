// Draws every picture of assets/classic/: the canvas background, the button
// sprites (normal, selected and pressed frames stacked), the frame of the
// white field boxes, the arrow sheet, the history and delivery icons and the
// Vuzuzor logo.
// Run: build/tools/draw_classic_assets assets
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>

namespace {

QString g_family;
QString g_out;

QFont boldFont(int pixels) {
    QFont font(g_family);
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

bool save(const QImage& image, const QString& name) {
    const QString path = g_out + QLatin1Char('/') + name;
    if (!image.save(path)) {
        qWarning("cannot write %s", qPrintable(path));
        return false;
    }
    return true;
}

QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// One frame of a button sprite. The button rounds its own corners and
// stretches the frame, so the frame is a plain gradient with soft edges.
void drawFrame(QPainter& p, const QRectF& r, const QColor& base, int frame) {
    const qreal edge = std::max<qreal>(3, r.height() * 0.05);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    if (frame == 0) {
        // A gentle rise: the white label keeps 4.5:1 against the lightest part.
        fill.setColorAt(0, base.lighter(108));
        fill.setColorAt(0.55, base);
        fill.setColorAt(1, base.darker(112));
    } else if (frame == 1) {
        fill.setColorAt(0, base.darker(125));
        fill.setColorAt(1, base.darker(145));
    } else {
        fill.setColorAt(0, base.darker(135));
        fill.setColorAt(1, base.darker(118));
    }
    p.fillRect(r, fill);
    if (frame == 0) {
        // A light top edge and a darker bottom one: the key stands up.
        p.fillRect(QRectF(r.left(), r.top(), r.width(), edge), QColor(255, 255, 255, 90));
        p.fillRect(QRectF(r.left(), r.bottom() - edge, r.width(), edge), base.darker(135));
    } else if (frame == 1) {
        // Selected: a bright inner ring that reads at a glance.
        const qreal ring = std::max<qreal>(4, r.height() * 0.075);
        QPen pen(QColor(255, 255, 255, 230), ring);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const qreal half = ring / 2 + ring * 0.5;
        p.drawRect(r.adjusted(half, half, -half, -half));
        p.setPen(Qt::NoPen);
    } else {
        // Pressed: shadowed from the top, as if pushed in.
        QLinearGradient shade(r.topLeft(), QPointF(r.left(), r.top() + r.height() * 0.3));
        shade.setColorAt(0, QColor(0, 0, 0, 70));
        shade.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(r, shade);
    }
}

bool drawSprite(const QString& name, QSize frame, const QColor& base) {
    QImage image = canvas(frame.width(), frame.height() * 3);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 3; ++i) {
        drawFrame(p, QRectF(0, i * frame.height(), frame.width(), frame.height()), base, i);
    }
    p.end();
    return save(image, name);
}

void panel(QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 40, 70, 22));
    p.drawRoundedRect(r.translated(0, 1.5), 8, 8);
    p.setBrush(QColor(0xfb, 0xfc, 0xfd));
    p.setPen(QPen(QColor(0xc6, 0xcf, 0xd9), 1));
    p.drawRoundedRect(r, 8, 8);
}

// The badge and word of the brand that the background carries.
void drawZaroziBrand(QPainter& p, const QRectF& area) {
    const QRectF badge(area.left() + 6, area.top() + 6, 44, 44);
    QLinearGradient fill(badge.topLeft(), badge.bottomRight());
    fill.setColorAt(0, QColor(0x1c, 0xb5, 0xa8));
    fill.setColorAt(1, QColor(0x0b, 0x76, 0x6e));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(badge, 11, 11);
    p.setPen(Qt::white);
    p.setFont(boldFont(32));
    p.drawText(badge.adjusted(0, -2, 0, 0), Qt::AlignCenter, QStringLiteral("z"));
    p.setPen(QColor(0x0d, 0x5f, 0x59));
    p.setFont(boldFont(29));
    p.drawText(QRectF(badge.right() + 12, badge.top(), 180, badge.height()),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zarozi"));
}

bool drawBase() {
    QImage image = canvas(970, 600);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, 600);
    back.setColorAt(0, QColor(0xe6, 0xeb, 0xf0));
    back.setColorAt(1, QColor(0xd3, 0xda, 0xe2));
    p.fillRect(image.rect(), back);

    // The places of the sales screen: header and ticket on the left, fields,
    // keypad and families in the middle, actions, clock and articles on the right.
    panel(p, QRectF(5.5, 2.5, 265, 78));
    panel(p, QRectF(5.5, 84.5, 265, 512));
    panel(p, QRectF(278.5, 7.5, 188, 68));
    panel(p, QRectF(278.5, 84.5, 188, 506));
    panel(p, QRectF(474.5, 7.5, 405, 68));
    panel(p, QRectF(882.5, 7.5, 82, 74));
    panel(p, QRectF(474.5, 84.5, 490, 512));
    // Where the ticket's lines run.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xee, 0xf2, 0xf6));
    p.drawRoundedRect(QRectF(11, 284, 255, 150), 4, 4);

    drawZaroziBrand(p, QRectF(10, 4, 255, 58));
    p.end();
    return save(image, QStringLiteral("pos_base.png"));
}

// The white box of a field, drawn nine-sliced by the screens: 5 design
// pixels of each edge hold a corner, the 2 between them stretch. Four times
// its design size, so that it stays sharp on large windows. Its outline
// stands at 4:1 against the panels, past the 3:1 that a control needs to be
// seen.
bool drawFieldFrame() {
    constexpr int kZoom = 4;
    QImage image = canvas(12 * kZoom, 12 * kZoom);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal outline = 1.0 * kZoom;
    p.setPen(QPen(QColor(0x6f, 0x7c, 0x8a), outline));
    p.setBrush(Qt::white);
    p.drawRoundedRect(
        QRectF(image.rect()).adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2),
        4 * kZoom - outline / 2, 4 * kZoom - outline / 2);
    p.end();
    return save(image, QStringLiteral("pos_campo.png"));
}

bool drawArrows() {
    QImage image = canvas(40, 160);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // left, right, up, down: the angle of the chevron's tip.
    const qreal angles[] = {180, 0, 270, 90};
    for (int i = 0; i < 4; ++i) {
        const QPointF centre(20, 20 + 40 * i);
        QLinearGradient fill(centre - QPointF(0, 18), centre + QPointF(0, 18));
        fill.setColorAt(0, QColor(0x4d, 0x8e, 0xe3));
        fill.setColorAt(1, QColor(0x25, 0x63, 0xb8));
        p.setPen(QPen(QColor(0x1d, 0x4f, 0x94), 1));
        p.setBrush(fill);
        p.drawEllipse(centre, 17.5, 17.5);
        p.save();
        p.translate(centre);
        p.rotate(angles[i]);
        QPen pen(Qt::white, 4.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.drawPolyline(QPolygonF({QPointF(-4, -8), QPointF(5, 0), QPointF(-4, 8)}));
        p.restore();
    }
    p.end();
    return save(image, QStringLiteral("pos_setas.png"));
}

bool drawHistory() {
    QImage image = canvas(70, 70);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0x2a, 0x6c, 0xc4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe3, 0xee, 0xfb));
    p.drawEllipse(QPointF(35, 35), 33, 33);
    QPen pen(blue, 5.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A clock face drawn as a circling arrow: time turned back.
    p.drawArc(QRectF(13, 13, 44, 44), 130 * 16, 290 * 16);
    const QPointF tip(35 + 22 * std::cos(130 * M_PI / 180), 35 - 22 * std::sin(130 * M_PI / 180));
    p.setBrush(blue);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({tip + QPointF(-9, -2), tip + QPointF(5, -5), tip + QPointF(-1, 9)}));
    p.setPen(pen);
    p.drawLine(QPointF(35, 35), QPointF(35, 22));
    p.drawLine(QPointF(35, 35), QPointF(45, 41));
    p.end();
    return save(image, QStringLiteral("pos_history.png"));
}

bool drawDelivery() {
    QImage image = canvas(70, 70);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor orange(0xe0, 0x83, 0x1f);
    const QColor dark(0x35, 0x41, 0x4e);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xfc, 0xef, 0xde));
    p.drawEllipse(QPointF(35, 35), 33, 33);
    // A van: load box, cab with its window, two wheels.
    p.setBrush(orange);
    p.drawRoundedRect(QRectF(9, 21, 32, 24), 3, 3);
    QPainterPath cab;
    cab.moveTo(42, 27);
    cab.lineTo(53, 27);
    cab.lineTo(61, 36);
    cab.lineTo(61, 45);
    cab.lineTo(42, 45);
    cab.closeSubpath();
    p.drawPath(cab);
    p.setBrush(QColor(0xff, 0xff, 0xff, 220));
    p.drawPolygon(QPolygonF({QPointF(46, 30), QPointF(52, 30), QPointF(57, 36), QPointF(46, 36)}));
    p.setBrush(dark);
    p.drawEllipse(QPointF(20, 47), 6, 6);
    p.drawEllipse(QPointF(51, 47), 6, 6);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(20, 47), 2.2, 2.2);
    p.drawEllipse(QPointF(51, 47), 2.2, 2.2);
    p.end();
    return save(image, QStringLiteral("pos_delivery.png"));
}

bool drawVuzuzorLogo() {
    QImage image = canvas(96, 96);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 96, 96);
    fill.setColorAt(0, QColor(0x4a, 0x9b, 0xf0));
    fill.setColorAt(1, QColor(0x17, 0x4f, 0x96));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(4, 4, 88, 88));
    // A "V" of two strokes that meet in a dot.
    QPen pen(Qt::white, 11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolyline(QPolygonF({QPointF(27, 29), QPointF(48, 66), QPointF(69, 29)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xc8, 0x4a));
    p.drawEllipse(QPointF(48, 25), 6.5, 6.5);
    p.end();
    return save(image, QStringLiteral("vuzuzor-logo.png"));
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: draw_classic_assets <assets folder>");
        return 2;
    }
    const QString assets = QString::fromLocal8Bit(argv[1]);
    const int fontId = QFontDatabase::addApplicationFont(assets + "/LiberationSans-Bold.ttf");
    g_family = QFontDatabase::applicationFontFamilies(fontId).value(0, "Liberation Sans");
    g_out = assets + "/classic";
    QDir().mkpath(g_out);

    const QSize small(160, 80);
    const QSize large(200, 200);
    // Grid rows a to e each have their own colour; e also marks page keys and
    // c the key that closes the ticket. Each is dark enough for a white label.
    const QColor rows[] = {QColor(0x17, 0x78, 0x72), QColor(0x34, 0x6c, 0xba),
                           QColor(0x26, 0x7b, 0x44), QColor(0x80, 0x58, 0xba),
                           QColor(0xb0, 0x50, 0x0f)};
    bool ok = drawBase() && drawFieldFrame() && drawArrows() && drawHistory() && drawDelivery() &&
              drawVuzuzorLogo();
    ok = drawSprite("pos_botoes_cinza_peq.png", small, QColor(0x5e, 0x6d, 0x7e)) && ok;
    ok = drawSprite("pos_botoes_azul_peq.png", small, QColor(0x2b, 0x6b, 0xc0)) && ok;
    for (int i = 0; i < 5; ++i) {
        const QString letter(QChar(u'a' + i));
        ok = drawSprite("pos_botoes_linha_" + letter + "_peq.png", small, rows[i]) && ok;
        ok = drawSprite("pos_botoes_linha_" + letter + ".png", large, rows[i]) && ok;
    }
    return ok ? 0 : 1;
}
