/*
 * Fills a test back office with a complete café: users, tables, customers, suppliers, articles
 * with drawn pictures, issued documents and open tables. The pictograms are plain painter
 * functions that share one 100 by 100 grid and the pen set by drawPicture, which turns each into a
 * PNG. The seeding functions all write into the one world of the server, and their order matters,
 * because tickets copy description, price and tax from products already there. Issued and open
 * tickets go through the same addTicket; issue then adds what makes one a closed document.
 */
#include "support/demo_shop.h"

#include "support/back_office_actions.h"
#include "support/back_office_world.h"
#include "support/test_back_office_server.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

using World = BackOfficeWorld;

// --- pictures ------------------------------------------------------------
// Each article's picture is drawn here, on a 100 x 100 grid scaled to the
// picture: a tile in the article's colour with a pictogram of what it is.

constexpr int kPictureSize = 240;
// Shared by several pictograms: cream serves for crockery, foam and labels, golden for baked
// goods.
const QColor kCream(0xff, 0xf8, 0xec);
const QColor kCoffee(0x5b, 0x37, 0x22);
const QColor kGolden(0xe3, 0xa4, 0x4a);

using Pictogram = std::function<void(QPainter&, const QColor& ink)>;

// One wave runs from 14 units below top up to top, with control points 5 units to either side of
// x, which gives the S shape. The second is the same path moved 10 right and 2 down. The painter
// is saved and restored because the callers go on drawing with their own outline pen.
void steam(QPainter& p, qreal x, qreal top) {
    QPainterPath wave;
    wave.moveTo(x, top + 14);
    wave.cubicTo(x - 5, top + 9, x + 5, top + 5, x, top);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(wave);
    p.drawPath(wave.translated(10, 2));
    p.restore();
}

// Painted back to front: saucer, body, handle, then the drink over the rim. The outline colour
// comes from the pen that drawPicture has set, so ink plays no part in the drawing.
void cup(QPainter& p, const QColor& ink, const QColor& drink) {
    p.setBrush(kCream);
    p.drawEllipse(QRectF(20, 70, 60, 12));
    QPainterPath body;
    body.moveTo(28, 44);
    body.lineTo(72, 44);
    body.cubicTo(72, 62, 64, 72, 50, 72);
    body.cubicTo(36, 72, 28, 62, 28, 44);
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: from -90
    // degrees over 180 gives the right half of the ellipse, which is the handle.
    p.drawArc(QRectF(64, 46, 16, 14), -90 * 16, 180 * 16);
    p.setBrush(drink);
    p.drawEllipse(QRectF(29, 40, 42, 8));
    steam(p, 44, 20);
    Q_UNUSED(ink);
}

// The glass narrows towards its foot, so the contents are drawn as plain rectangles wider than the
// glass and cut to shape by the clip path. The drink fills from 42 down and the cream band lies
// above it, from 30 to 42.
void tallGlass(QPainter& p, const QColor& drink) {
    QPainterPath glass;
    glass.moveTo(34, 18);
    glass.lineTo(66, 18);
    glass.lineTo(61, 84);
    glass.lineTo(39, 84);
    glass.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawPath(glass);
    p.save();
    p.setClipPath(glass);
    p.setPen(Qt::NoPen);
    p.setBrush(drink);
    p.drawRect(QRectF(30, 42, 40, 44));
    p.setBrush(kCream);
    p.drawRect(QRectF(30, 30, 40, 12));
    p.restore();
    p.setBrush(Qt::NoBrush);
    // The outline is drawn a second time because the contents have painted over the inner half of
    // the first stroke.
    p.drawPath(glass);
}

// The label spans 34 to 66, exactly the width of the body, so its ends meet the outline. Label and
// cap come last, since they cover parts of the liquid-coloured shape.
void bottle(QPainter& p, const QColor& liquid) {
    QPainterPath shape;
    shape.moveTo(44, 14);
    shape.lineTo(56, 14);
    shape.lineTo(56, 30);
    shape.cubicTo(66, 34, 66, 40, 66, 46);
    shape.lineTo(66, 84);
    shape.lineTo(34, 84);
    shape.lineTo(34, 46);
    shape.cubicTo(34, 40, 34, 34, 44, 30);
    shape.closeSubpath();
    p.setBrush(liquid);
    p.drawPath(shape);
    p.setBrush(kCream);
    p.drawRect(QRectF(34, 54, 32, 16));
    p.drawRect(QRectF(43, 10, 14, 6));
}

void beer(QPainter& p) {
    p.setBrush(QColor(0xf2, 0xb1, 0x34));
    p.drawRoundedRect(QRectF(30, 32, 34, 52), 4, 4);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(62, 42, 14, 28), 6, 6);
    p.setBrush(kCream);
    // Three overlapping ellipses, each 9 to either side of its centre, make foam from 25 to 67, a
    // little wider than the glass, which runs from 30 to 64.
    for (const qreal x : {34.0, 46.0, 58.0}) {
        p.drawEllipse(QPointF(x, 30), 9, 8);
    }
}

// Works like tallGlass: clip, fill, then outline again. The wine starts at 32 while the rim is at
// 18, so the upper part of the bowl stays clear. Stem and foot are added after the clip is lifted,
// as they lie outside the bowl.
void wine(QPainter& p) {
    QPainterPath bowl;
    bowl.moveTo(30, 18);
    bowl.lineTo(70, 18);
    bowl.cubicTo(72, 44, 62, 54, 50, 54);
    bowl.cubicTo(38, 54, 28, 44, 30, 18);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawPath(bowl);
    p.save();
    p.setClipPath(bowl);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8e, 0x1b, 0x32));
    p.drawRect(QRectF(26, 32, 48, 26));
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.drawPath(bowl);
    p.drawLine(QPointF(50, 54), QPointF(50, 78));
    p.setBrush(kCream);
    p.drawEllipse(QRectF(36, 76, 28, 7));
}

void tart(QPainter& p) {
    p.setBrush(kGolden);
    p.drawEllipse(QPointF(50, 54), 32, 26);
    p.setBrush(QColor(0xf7, 0xd8, 0x6a));
    p.drawEllipse(QPointF(50, 52), 24, 18);
    // The spots have no outline. The pen isn't put back, which is allowed here: drawPicture uses a
    // new painter for each picture and draws nothing after the pictogram.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7a, 0x3e, 0x12));
    p.drawEllipse(QPointF(44, 48), 5, 3.5);
    p.drawEllipse(QPointF(57, 55), 6, 4);
    p.drawEllipse(QPointF(50, 60), 3, 2);
}

void croissant(QPainter& p) {
    p.setBrush(kGolden);
    for (int i = 0; i < 5; ++i) {
        // Five ellipses along an arc, at angles from -1.1 to 1.1 radians. The middle one is
        // centred at (50, 40) with a half width of 14; the first is near (23.3, 52) with 11 - 2 =
        // 9, so the shape gets thinner towards its ends.
        const qreal angle = (i - 2) * 0.55;
        const QPointF centre(50 + 30 * std::sin(angle), 62 - 22 * std::cos(angle));
        const qreal half = i == 2 ? 14 : 11 - std::abs(i - 2);
        p.drawEllipse(centre, half, half * 0.9);
    }
}

void cake(QPainter& p) {
    p.setBrush(QColor(0xf6, 0xe3, 0xb4));
    p.drawEllipse(QRectF(30, 20, 40, 30));
    QPainterPath wrap;
    wrap.moveTo(28, 40);
    wrap.lineTo(72, 40);
    wrap.lineTo(66, 82);
    wrap.lineTo(34, 82);
    wrap.closeSubpath();
    p.setBrush(kCream);
    p.drawPath(wrap);
    for (const qreal x : {40.0, 50.0, 60.0}) {
        // Each pleat leans a fifth of the way to the middle, to follow the narrowing wrap: the
        // line from x = 40 ends at 42, the one from 60 at 58, and the one at 50 stays upright.
        p.drawLine(QPointF(x, 42), QPointF(x + (50 - x) * 0.2, 80));
    }
}

// One slice serves for two articles: with sandwich set, two bands of filling cross it, otherwise a
// small square lies on top.
void toast(QPainter& p, bool sandwich) {
    QPainterPath slice;
    slice.moveTo(26, 84);
    slice.lineTo(26, 40);
    slice.cubicTo(16, 26, 34, 14, 50, 20);
    slice.cubicTo(66, 14, 84, 26, 74, 40);
    slice.lineTo(74, 84);
    slice.closeSubpath();
    p.setBrush(QColor(0xc9, 0x85, 0x3f));
    p.drawPath(slice);
    p.setBrush(QColor(0xf1, 0xd3, 0x9a));
    // The transform applies from right to left: the point (50, 52) moves to the origin, the slice
    // shrinks to 78 percent and moves back, so the crumb keeps an even crust around it. The corner
    // (26, 84) goes to about (31.3, 77). Mapping the path rather than scaling the painter keeps
    // the outline at its full width.
    p.drawPath(QTransform().translate(50, 52).scale(0.78, 0.78).translate(-50, -52).map(slice));
    if (sandwich) {
        p.setBrush(QColor(0xf4, 0x9f, 0xb0));
        // The bands are wider than the slice, which runs from 26 to 74, so the filling sticks out
        // on both sides.
        p.drawRect(QRectF(22, 60, 56, 6));
        p.setBrush(QColor(0xfa, 0xd0, 0x3c));
        p.drawRect(QRectF(24, 66, 52, 5));
    } else {
        p.setBrush(QColor(0xfd, 0xe6, 0x8a));
        p.drawRect(QRectF(42, 44, 16, 12));
    }
}

void bun(QPainter& p) {
    p.setBrush(kGolden);
    // The chord over the first 180 degrees is the upper half of the ellipse, closed by a flat edge
    // at y = 44, half way down its rectangle.
    p.drawChord(QRectF(22, 22, 56, 44), 0, 180 * 16);
    p.setBrush(QColor(0x7b, 0x3f, 0x1d));
    p.drawRoundedRect(QRectF(22, 46, 56, 10), 5, 5);
    p.setBrush(QColor(0x7c, 0xb3, 0x42));
    p.drawRect(QRectF(24, 56, 52, 4));
    p.setBrush(kGolden);
    p.drawRoundedRect(QRectF(22, 60, 56, 16), 7, 7);
    // The seeds are only 1.4 units in half height, so an outline 2.4 wide would swallow them.
    p.setPen(Qt::NoPen);
    p.setBrush(kCream);
    for (const QPointF& seed : {QPointF(38, 34), QPointF(50, 30), QPointF(62, 35)}) {
        p.drawEllipse(seed, 2.2, 1.4);
    }
}

// With leaves it draws a salad, without them a hot dish under steam. The leaves come first so that
// the food ellipse covers their lower edge and they seem to stand in the bowl.
void bowl(QPainter& p, const QColor& food, bool leaves) {
    if (leaves) {
        p.setBrush(QColor(0x6a, 0xa8, 0x3b));
        for (const QPointF& leaf : {QPointF(36, 48), QPointF(50, 42), QPointF(64, 48)}) {
            p.drawEllipse(leaf, 12, 9);
        }
        p.setBrush(QColor(0xe0, 0x3c, 0x31));
        p.drawEllipse(QPointF(44, 50), 6, 6);
        p.drawEllipse(QPointF(60, 46), 5, 5);
    } else {
        steam(p, 44, 18);
    }
    p.setBrush(food);
    p.drawEllipse(QRectF(20, 46, 60, 14));
    p.setBrush(kCream);
    // Starting at 180 degrees and spanning 180 gives the lower half, with its flat edge at y = 54.
    // It hides the lower part of the food, which shows only from 46 down to that rim.
    p.drawChord(QRectF(20, 26, 60, 56), 180 * 16, 180 * 16);
    p.drawRect(QRectF(40, 80, 20, 4));
}

void plate(QPainter& p) {
    p.setBrush(kCream);
    p.drawEllipse(QRectF(14, 30, 72, 50));
    p.setBrush(QColor(0xff, 0xff, 0xff));
    // The inner ellipse leaves a rim of 10 units at the sides and 7 above and below. The food
    // drawn after it stays within that inner area.
    p.drawEllipse(QRectF(24, 37, 52, 36));
    p.setBrush(QColor(0xf3, 0xea, 0xc8));
    p.drawEllipse(QPointF(40, 55), 12, 9);
    p.setBrush(QColor(0x8a, 0x4a, 0x22));
    p.drawRoundedRect(QRectF(50, 46, 20, 13), 5, 5);
    p.setBrush(QColor(0x5e, 0x9e, 0x38));
    p.drawEllipse(QPointF(58, 64), 7, 5);
}

// Paints the tile, runs the pictogram on it and returns the result as PNG bytes. The pictogram
// receives a painter already scaled, with an outline pen in a darker shade of the tile's colour;
// it may leave brush and pen changed.
QByteArray drawPicture(const QColor& colour, const Pictogram& draw) {
    QImage image(kPictureSize, kPictureSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and the rounded tile leaves the corners unpainted, so
    // they are made transparent first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // 240 / 100 = 2.4 pixels per grid unit. The scale applies to pen widths too, so the outline of
    // 2.4 units comes out 5.76 pixels wide.
    p.scale(kPictureSize / 100.0, kPictureSize / 100.0);
    QLinearGradient background(0, 0, 0, 100);
    background.setColorAt(0, colour.lighter(135));
    background.setColorAt(1, colour);
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(QRectF(0, 0, 100, 100), 14, 14);
    const QColor ink = colour.darker(190);
    p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(p, ink);
    // The painter is ended before the image is read for saving, so that no drawing is still
    // pending.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// --- the shop --------------------------------------------------------------

struct Article {
    // Only this part goes into the world; colour and pictogram are used up in drawing the picture,
    // whose address seed writes into the product.
    World::Product product;
    QColor colour;
    Pictogram pictogram;
};

World::Product product(const QString& reference, const QString& description, const QString& price,
                       const QString& family, const QString& taxRate, const QString& barcode = {},
                       const QString& quantity = u"0"_s) {
    World::Product made;
    made.reference = reference;
    made.description = description;
    made.price = price;
    made.family = family;
    made.taxRate = taxRate;
    made.barcode = barcode;
    made.quantity = quantity;
    return made;
}

// The tile colour goes by family, one for each of the four. References must be unique: productOf
// takes the first match, and seed builds the picture's path from the reference in lower case. The
// documents and open tables name articles by these references, so a renamed one must be changed
// there too.
QList<Article> articles() {
    const QString cafetaria = u"Cafetaria"_s;
    const QString bebidas = u"Bebidas"_s;
    const QString pastelaria = u"Pastelaria"_s;
    const QString cozinha = u"Cozinha"_s;
    const QColor brown(0xa8, 0x6b, 0x3c);
    const QColor blue(0x3d, 0x8b, 0xc9);
    const QColor rose(0xd9, 0x7a, 0x6c);
    const QColor green(0x5f, 0x9e, 0x6e);
    return {
        {product(u"CAFE"_s, u"Café"_s, u"0.80"_s, cafetaria, u"23"_s, u"5601234567890"_s), brown,
         [](QPainter& p, const QColor& ink) { cup(p, ink, kCoffee); }},
        {product(u"GALAO"_s, u"Galão"_s, u"1.40"_s, cafetaria, u"23"_s), brown,
         [](QPainter& p, const QColor&) { tallGlass(p, QColor(0xc8, 0x93, 0x5e)); }},
        {product(u"MEIA"_s, u"Meia de leite"_s, u"1.30"_s, cafetaria, u"23"_s), brown,
         [](QPainter& p, const QColor& ink) { cup(p, ink, QColor(0xc8, 0x93, 0x5e)); }},
        {product(u"CHA"_s, u"Chá"_s, u"1.20"_s, cafetaria, u"23"_s), brown,
         [](QPainter& p, const QColor& ink) { cup(p, ink, QColor(0xb5, 0x6a, 0x1e)); }},
        {product(u"CHOCOLATE"_s, u"Chocolate quente"_s, u"1.80"_s, cafetaria, u"23"_s), brown,
         [](QPainter& p, const QColor&) { tallGlass(p, QColor(0x4a, 0x26, 0x14)); }},
        {product(u"AGUA"_s, u"Água 50cl"_s, u"1.00"_s, bebidas, u"13"_s, u"5601111222334"_s,
                 u"48"_s),
         blue, [](QPainter& p, const QColor&) { bottle(p, QColor(0xbf, 0xe3, 0xf5)); }},
        {product(u"SUMO"_s, u"Sumo de laranja"_s, u"2.50"_s, bebidas, u"23"_s), blue,
         [](QPainter& p, const QColor&) { tallGlass(p, QColor(0xf5, 0x94, 0x1d)); }},
        {product(u"REFRIG"_s, u"Refrigerante"_s, u"1.60"_s, bebidas, u"23"_s, u"5602222333445"_s,
                 u"36"_s),
         blue, [](QPainter& p, const QColor&) { bottle(p, QColor(0xc0, 0x39, 0x2b)); }},
        {product(u"IMPERIAL"_s, u"Imperial"_s, u"1.50"_s, bebidas, u"23"_s), blue,
         [](QPainter& p, const QColor&) { beer(p); }},
        {product(u"VINHO"_s, u"Vinho tinto (copo)"_s, u"2.50"_s, bebidas, u"23"_s), blue,
         [](QPainter& p, const QColor&) { wine(p); }},
        {product(u"NATA"_s, u"Pastel de nata"_s, u"1.20"_s, pastelaria, u"13"_s), rose,
         [](QPainter& p, const QColor&) { tart(p); }},
        {product(u"CROISSANT"_s, u"Croissant"_s, u"1.30"_s, pastelaria, u"13"_s), rose,
         [](QPainter& p, const QColor&) { croissant(p); }},
        {product(u"BOLOARROZ"_s, u"Bolo de arroz"_s, u"1.10"_s, pastelaria, u"13"_s), rose,
         [](QPainter& p, const QColor&) { cake(p); }},
        {product(u"TORRADA"_s, u"Torrada"_s, u"1.80"_s, pastelaria, u"13"_s), rose,
         [](QPainter& p, const QColor&) { toast(p, false); }},
        {product(u"TOSTA"_s, u"Tosta mista"_s, u"3.50"_s, cozinha, u"13"_s), green,
         [](QPainter& p, const QColor&) { toast(p, true); }},
        {product(u"PREGO"_s, u"Prego no pão"_s, u"4.50"_s, cozinha, u"13"_s), green,
         [](QPainter& p, const QColor&) { bun(p); }},
        {product(u"SOPA"_s, u"Sopa do dia"_s, u"2.50"_s, cozinha, u"13"_s), green,
         [](QPainter& p, const QColor&) { bowl(p, QColor(0xe9, 0x8a, 0x2e), false); }},
        {product(u"PRATODIA"_s, u"Prato do dia"_s, u"8.50"_s, cozinha, u"13"_s), green,
         [](QPainter& p, const QColor&) { plate(p); }},
        {product(u"SALADA"_s, u"Salada mista"_s, u"6.00"_s, cozinha, u"13"_s), green,
         [](QPainter& p, const QColor&) { bowl(p, QColor(0x9c, 0xcc, 0x65), true); }},
    };
}

// Kept out of articles because it has no pictogram: seed appends it as it is, without an image. It
// is marked as a service and not held in stock.
World::Product deliveryFee() {
    World::Product fee =
        product(u"ENTREGA"_s, u"Taxa de entrega"_s, u"2.00"_s, u"Serviços"_s, u"23"_s);
    fee.stock = false;
    fee.service = true;
    return fee;
}

// Throws on an unknown reference, so a misspelt article in the seed data stops the seeding instead
// of giving a line without a price. The reference returned points into world.products and holds
// only as long as that list isn't changed.
const World::Product& productOf(const World& world, const QString& reference) {
    for (const World::Product& product : world.products) {
        if (product.reference == reference) {
            return product;
        }
    }
    throw std::invalid_argument("no demo article " + reference.toStdString());
}

QString money(double value) {
    return QString::number(value, 'f', 2);
}

struct Sold {
    QString reference;
    int quantity;
};

// A ticket with its lines, open on its table or issued as a document.
World::Ticket& addTicket(World& world, const QString& table, const QDateTime& when,
                         const QList<Sold>& sold) {
    // The number follows from the count of tickets: with none in the world the first is 1001, the
    // next 1002. This keeps numbers distinct only while tickets are added this way and none is
    // removed.
    World::Ticket ticket;
    ticket.number = QString::number(1001 + world.tickets.size());
    ticket.table = table;
    ticket.date = when.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    int number = 0;
    for (const Sold& item : sold) {
        const World::Product& product = productOf(world, item.reference);
        World::Line line;
        line.ticket = ticket.number;
        // Lines count from 1 within their ticket and point to it by number. Description, price and
        // tax rate are copied, so a later change to the product doesn't reach them.
        line.number = ++number;
        line.reference = product.reference;
        line.description = product.description;
        line.quantity = QString::number(item.quantity);
        line.unitPrice = product.price;
        line.taxRate = product.taxRate;
        world.lines.append(line);
    }
    world.tickets.append(ticket);
    // Refers to the element in the list, not to the local ticket, so that issue can complete it in
    // place. Adding another ticket may invalidate it.
    return world.tickets.last();
}

// Adds quantity times unit price over the ticket's lines: two coffees at 0.80 and two tarts at
// 1.20 make 4.00. An unknown ticket or one without lines gives 0.
double totalOf(const World& world, const QString& ticket) {
    double total = 0;
    for (const World::Line& line : world.lines) {
        if (line.ticket == ticket) {
            total += line.quantity.toDouble() * line.unitPrice.toDouble();
        }
    }
    return total;
}

// Filled by position in seedDocuments, so the order of the fields matters. The last three may be
// left out, which gives an FS document without a customer.
struct Issued {
    // Counted back from the current date, so the history is recent whenever the demo starts.
    int daysAgo;
    QString time;
    QString table;
    QList<Sold> sold;
    QString payment;
    QString docType = u"FS"_s;
    QString customer{};
    QString vatNumber{};
};

// Documents numbered in their series as the server numbers them, so that the
// next close goes on from the last of them.
void issue(World& world, const Issued& document) {
    const QDateTime when(QDate::currentDate().addDays(-document.daysAgo),
                         QTime::fromString(document.time, u"HH:mm"_s));
    World::Ticket& ticket = addTicket(world, document.table, when, document.sold);
    // Counts the closed documents of the same type, before this ticket is marked closed itself.
    // With no earlier ones in the world the first FS gets number 1, and the first FR also gets 1,
    // as each type counts separately.
    int issued = 0;
    for (const World::Ticket& other : world.tickets) {
        issued += other.closed && other.docType == document.docType ? 1 : 0;
    }
    ticket.closed = true;
    ticket.docType = document.docType;
    ticket.series = u"A"_s;
    ticket.documentNumber = QString::number(issued + 1);
    ticket.customerName = document.customer;
    ticket.vatNumber = document.vatNumber;
    ticket.paymentType = document.payment;
    // Taken from the lines that addTicket has just stored, so amount and lines agree. A single
    // payment then covers the whole amount.
    ticket.amount = money(totalOf(world, ticket.number));
    ticket.payments = {{document.payment, QString(), ticket.amount}};
}

void seedUsersAndCompany(World& world) {
    world.companyName = u"Café Central"_s;
    world.companyHeader =
        u"<p><strong>Café Central</strong></p><p>Rua do Comércio, 1<br/>1100-001 Lisboa</p>"
        u"<p>NIF: 509999999</p>"_s;
    // Replaces the whole list, so these three are the only users left after seeding.
    world.users = {DemoShop::cashier(), DemoShop::salesperson(), DemoShop::stockClerk()};
}

void seedTables(World& world) {
    // Drops the tables of the sample shop. The documents and open tables refer to the numbers
    // given here, 1 to 11, as text.
    world.tables.clear();
    for (int table = 1; table <= 8; ++table) {
        world.tables.append({QString::number(table), u"Mesa %1"_s.arg(table)});
    }
    world.tables.append({u"9"_s, u"Esplanada 1"_s});
    world.tables.append({u"10"_s, u"Esplanada 2"_s});
    world.tables.append({u"11"_s, u"Balcão"_s});
}

void seedEntities(World& world) {
    // Entities with "C" carry a street address and contact details where they have them; those
    // with "F" only country and town. The names and tax numbers of three customers are repeated as
    // plain text in seedDocuments, so a change here must be made there as well.
    world.entities = {
        {u"0"_s, u"Consumidor final"_s, u"999999990"_s},
        {u"1"_s,
         u"Silva & Filhos, Lda"_s,
         u"503123455"_s,
         u"C"_s,
         {{u"Pais"_s, u"PT"_s},
          {u"Morada1"_s, u"Rua Augusta, 10"_s},
          {u"Localidade"_s, u"Lisboa"_s},
          {u"Codigo_Postal"_s, u"1100-053"_s},
          {u"E_Mail"_s, u"compras@silva.example.com"_s}}},
        {u"3"_s,
         u"Maria Santos"_s,
         u"234567899"_s,
         u"C"_s,
         {{u"Pais"_s, u"PT"_s},
          {u"Morada1"_s, u"Avenida da Liberdade, 120"_s},
          {u"Localidade"_s, u"Lisboa"_s},
          {u"Codigo_Postal"_s, u"1250-146"_s},
          {u"Telefone"_s, u"912345678"_s},
          {u"E_Mail"_s, u"maria.santos@example.com"_s}}},
        {u"4"_s,
         u"Restaurante O Tacho"_s,
         u"516789015"_s,
         u"C"_s,
         {{u"Pais"_s, u"PT"_s},
          {u"Morada1"_s, u"Rua dos Douradores, 33"_s},
          {u"Localidade"_s, u"Lisboa"_s},
          {u"Codigo_Postal"_s, u"1100-205"_s},
          {u"E_Mail"_s, u"geral@otacho.example.com"_s}}},
        {u"5"_s,
         u"João Pereira"_s,
         u"198765436"_s,
         u"C"_s,
         {{u"Pais"_s, u"PT"_s},
          {u"Morada1"_s, u"Rua de Santa Catarina, 250"_s},
          {u"Localidade"_s, u"Porto"_s},
          {u"Codigo_Postal"_s, u"4000-442"_s}}},
        {u"2"_s,
         u"Distribuidora Norte"_s,
         u"512345678"_s,
         u"F"_s,
         {{u"Pais"_s, u"PT"_s}, {u"Localidade"_s, u"Porto"_s}}},
        {u"6"_s,
         u"Padaria Lisboeta"_s,
         u"507654323"_s,
         u"F"_s,
         {{u"Pais"_s, u"PT"_s}, {u"Localidade"_s, u"Lisboa"_s}}},
        {u"7"_s,
         u"Torrefação Atlântico"_s,
         u"501112227"_s,
         u"F"_s,
         {{u"Pais"_s, u"PT"_s}, {u"Localidade"_s, u"Setúbal"_s}}},
    };
    // The first value is the number of an entity above and the second counts its addresses from 1:
    // entity 1 has two, entities 3 and 4 one each.
    world.addresses = {
        {u"1"_s, u"1"_s, u"Rua Augusta, 10, Lisboa"_s},
        {u"1"_s, u"2"_s, u"Avenida da Liberdade, 5, Lisboa"_s},
        {u"3"_s, u"1"_s, u"Avenida da Liberdade, 120, Lisboa"_s},
        {u"4"_s, u"1"_s, u"Rua dos Douradores, 33, Lisboa"_s},
    };
}

void seedDocuments(World& world) {
    // Listed from oldest to newest, because issue numbers by position: within a type, a later date
    // then has a higher number.
    const QList<Issued> documents = {
        {6, u"09:12"_s, u"11"_s, {{u"CAFE"_s, 2}, {u"NATA"_s, 2}}, u"N"_s},
        {6, u"13:05"_s, u"3"_s, {{u"PRATODIA"_s, 2}, {u"AGUA"_s, 2}, {u"CAFE"_s, 2}}, u"M"_s},
        {5, u"10:40"_s, u"9"_s, {{u"GALAO"_s, 1}, {u"TORRADA"_s, 1}}, u"N"_s},
        {5,
         u"20:15"_s,
         u"4"_s,
         {{u"PREGO"_s, 2}, {u"IMPERIAL"_s, 3}, {u"SALADA"_s, 1}},
         u"V"_s,
         u"FR"_s,
         u"Maria Santos"_s,
         u"234567899"_s},
        {4, u"08:50"_s, u"11"_s, {{u"CAFE"_s, 1}, {u"CROISSANT"_s, 1}}, u"N"_s},
        {4, u"12:45"_s, u"1"_s, {{u"SOPA"_s, 2}, {u"TOSTA"_s, 2}, {u"SUMO"_s, 2}}, u"M"_s},
        {3,
         u"13:30"_s,
         u"6"_s,
         {{u"PRATODIA"_s, 4}, {u"VINHO"_s, 4}, {u"CAFE"_s, 4}},
         u"M"_s,
         u"FR"_s,
         u"Restaurante O Tacho"_s,
         u"516789015"_s},
        {2, u"16:20"_s, u"10"_s, {{u"CHA"_s, 2}, {u"BOLOARROZ"_s, 2}}, u"N"_s},
        {1, u"11:00"_s, u"2"_s, {{u"MEIA"_s, 2}, {u"NATA"_s, 3}}, u"N"_s},
        {1,
         u"19:40"_s,
         u"5"_s,
         {{u"PREGO"_s, 1}, {u"REFRIG"_s, 2}, {u"CHOCOLATE"_s, 1}},
         u"V"_s,
         u"FR"_s,
         u"Silva & Filhos, Lda"_s,
         u"503123455"_s},
        {0, u"08:30"_s, u"11"_s, {{u"CAFE"_s, 3}, {u"CROISSANT"_s, 1}}, u"N"_s},
    };
    for (const Issued& document : documents) {
        issue(world, document);
    }
}

// Tables in use as the demo starts, so that the selector shows open amounts
// and a table opens with its lines.
void seedOpenTables(World& world) {
    // Read once, so the three tables are timed from the same moment: opened 25, 50 and 10 minutes
    // ago. These tickets don't go through issue, so they get no document type, number or payment.
    // Table 2 stands at 2 x 0.80 + 3.50 + 1.00 = 6.10.
    const QDateTime now = QDateTime::currentDateTime();
    addTicket(world, u"2"_s, now.addSecs(-25 * 60),
              {{u"CAFE"_s, 2}, {u"TOSTA"_s, 1}, {u"AGUA"_s, 1}});
    addTicket(world, u"5"_s, now.addSecs(-50 * 60),
              {{u"PRATODIA"_s, 2}, {u"VINHO"_s, 2}, {u"SALADA"_s, 1}});
    addTicket(world, u"9"_s, now.addSecs(-10 * 60), {{u"IMPERIAL"_s, 2}, {u"SUMO"_s, 1}});
}

}  // namespace

// Built anew on each call with the same values, and seedUsersAndCompany takes it from here, so
// whoever signs in with it matches the user in the seeded world.
BackOfficeUser DemoShop::cashier() {
    BackOfficeUser user;
    user.username = u"caixa"_s;
    user.password = u"caixa"_s;
    user.userId = u"7"_s;
    user.name = u"Caixa 1"_s;
    user.pos = u"1"_s;
    user.stock = u"1"_s;
    user.companyName = u"Café Central"_s;
    user.header = u"Café Central, Lda."_s;
    return user;
}

// Unlike the cashier, this user gets a level and a vendedor number, while pos and stock keep their
// defaults.
BackOfficeUser DemoShop::salesperson() {
    BackOfficeUser user;
    user.username = u"vendas"_s;
    user.password = u"vendas"_s;
    user.userId = u"8"_s;
    user.name = u"Vendedor 1"_s;
    user.level = u"2"_s;
    user.vendedor = u"1"_s;
    user.companyName = u"Café Central"_s;
    user.header = u"Café Central, Lda."_s;
    return user;
}

BackOfficeUser DemoShop::stockClerk() {
    BackOfficeUser user;
    user.username = u"stock"_s;
    user.password = u"stock"_s;
    user.userId = u"9"_s;
    user.name = u"Armazém 1"_s;
    user.companyName = u"Café Central"_s;
    user.header = u"Café Central, Lda."_s;
    // The second company is the one that owns the flour added in seed, so changing company has an
    // article to show.
    user.companies = {{u"1"_s, u"Café Central"_s}, {u"2"_s, u"Armazém Norte"_s}};
    return user;
}

void DemoShop::seed(TestBackOfficeServer& server) {
    World& world = server.world();
    // The reference lists of the customer form come from the sample shop.
    BackOfficeActions::seedSampleShop(world);
    seedUsersAndCompany(world);
    seedTables(world);
    seedEntities(world);

    QUrl base = server.endpoint();
    world.products.clear();
    for (const Article& article : articles()) {
        World::Product product = article.product;
        // One path for two uses: the server answers on it and the product's image names it, so
        // they must stay equal. CAFE gives /img/cafe.png. Only the path of base changes on each
        // round; scheme, host and port stay those of the server.
        const QString path = u"/img/"_s + product.reference.toLower() + u".png"_s;
        base.setPath(path);
        product.image = base.toString();
        server.setPicture(path, ScriptedReply::bytes(drawPicture(article.colour, article.pictogram),
                                                     "image/png"));
        world.products.append(product);
    }
    world.products.append(deliveryFee());
    // Belongs to company 2 and has no family, barcode or picture.
    World::Product flour =
        product(u"FARINHA"_s, u"Farinha T65 1kg"_s, u"1.20"_s, {}, u"6"_s, {}, u"30"_s);
    flour.company = u"2"_s;
    world.products.append(flour);

    // Products must be complete by now, since every line looks its article up and throws if it is
    // missing.
    seedDocuments(world);
    seedOpenTables(world);
}
