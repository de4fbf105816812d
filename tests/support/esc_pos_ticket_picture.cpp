/*
 * Paints decoded ticket lines one below the other into an image at one pixel per printer dot.
 * draw() goes over the lines twice, first to add up their heights and size the image, then to
 * paint each at the running top. Both passes take the height from the same function, so the space
 * reserved and the space used agree. save() writes the result as a PNG.
 */
#include "support/esc_pos_ticket_picture.h"

#include <QDir>
#include <QFont>
#include <QPainter>
#include <QTest>

#include <qrencode.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr int kMargin = EscPosTicketPicture::kPaperLeft;
constexpr int kLineGap = 6;

// Has to match the decoder's widths: the spans' positions were worked out with them.
int cellWidth(EscPosFont font) {
    return font == EscPosFont::b ? 9 : 12;
}
int cellHeight(EscPosFont font) {
    return font == EscPosFont::b ? 17 : 24;
}

int spanHeight(const PrintedSpan& span) {
    return cellHeight(span.font) * (span.doubleHeight ? 2 : 1);
}

// Owns a symbol that the library allocated and that must go back through QRcode_free. The pointer
// is null when encoding failed.
struct QrSymbol {
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code{nullptr, &QRcode_free};
};

// Version 0 lets the library pick the smallest symbol that holds the data. The clamp keeps an odd
// level from indexing outside the table.
QrSymbol encode(const PrintedLine& line) {
    static constexpr std::array levels{QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    QrSymbol symbol;
    symbol.code.reset(QRcode_encodeData(
        int(line.qrData.size()), reinterpret_cast<const unsigned char*>(line.qrData.constData()), 0,
        levels[std::size_t(std::clamp(line.qrLevel, 0, 3))]));
    return symbol;
}

// The gap is part of each height. An empty line takes 24 + 6 = 30 dots, double height in font A 48
// + 6 = 54, and a QR code of 21 modules at size 3 takes 63 + 6 = 69.
int height(const PrintedLine& line) {
    switch (line.kind) {
        case PrintedLine::Kind::cut:
            return 2 * kLineGap;
        case PrintedLine::Kind::qrCode: {
            const QrSymbol symbol = encode(line);
            return (symbol.code ? symbol.code->width * line.qrModuleSize : 0) + kLineGap;
        }
        case PrintedLine::Kind::text:
            break;
    }
    int tallest = cellHeight(EscPosFont::a);
    if (!line.spans.isEmpty()) {
        tallest = 0;
        for (const PrintedSpan& span : line.spans) {
            tallest = std::max(tallest, spanHeight(span));
        }
    }
    return tallest + kLineGap;
}

void drawText(QPainter& painter, const PrintedLine& line, int top, int lineHeight) {
    for (const PrintedSpan& span : line.spans) {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(span.font == EscPosFont::b ? 15 : 20);
        font.setBold(span.bold);
        painter.setFont(font);
        const int cell = cellWidth(span.font);
        const int h = cellHeight(span.font);
        // Characters stand on the line's base, as the printer aligns them.
        const int y = top + lineHeight - kLineGap - spanHeight(span);
        // Each character is centred in its own cell, so the columns hold whatever the advance of
        // the font that draws them.
        for (qsizetype i = 0; i < span.text.size(); ++i) {
            painter.save();
            painter.translate(kMargin + span.x + int(i) * cell, y);
            if (span.doubleHeight) {
                // Scaling comes after the translation, so the glyph stretches down from its cell's
                // top and the position itself is not doubled.
                painter.scale(1, 2);
            }
            painter.drawText(QRect(0, 0, cell, h), Qt::AlignCenter, span.text.mid(i, 1));
            painter.restore();
        }
    }
}

void drawQr(QPainter& painter, const PrintedLine& line, int top, int paperDots) {
    const QrSymbol symbol = encode(line);
    if (!symbol.code) {
        return;
    }
    const int modules = symbol.code->width;
    const int size = modules * line.qrModuleSize;
    int left = 0;
    if (line.align == EscPosAlign::center) {
        // Goes negative for a symbol wider than the paper: 400 dots on 384 start at -8, and the
        // clip takes 8 from either side.
        left = (paperDots - size) / 2;
    } else if (line.align == EscPosAlign::right) {
        left = paperDots - size;
    }
    // The head has no dots beyond the paper: a symbol wider than it loses its edges.
    painter.save();
    painter.setClipRect(kMargin, top, paperDots, size);
    for (int row = 0; row < modules; ++row) {
        for (int col = 0; col < modules; ++col) {
            // The library keeps one byte per module, row by row; the lowest bit says whether it is
            // dark.
            if (symbol.code->data[row * modules + col] & 1) {
                painter.fillRect(kMargin + left + col * line.qrModuleSize,
                                 top + row * line.qrModuleSize, line.qrModuleSize,
                                 line.qrModuleSize, Qt::black);
            }
        }
    }
    painter.restore();
}

}  // namespace

QImage EscPosTicketPicture::draw(const QList<PrintedLine>& lines, PrinterPaperSize paper) {
    const int paperDots = paper == PrinterPaperSize::mm80 ? 576 : 384;
    int total = kMargin;
    for (const PrintedLine& line : lines) {
        total += height(line);
    }
    QImage image(paperDots + 2 * kMargin, total + kMargin, QImage::Format_RGB32);
    image.fill(QColor(0xd0, 0xd0, 0xd0));
    QPainter painter(&image);
    painter.fillRect(kMargin, 0, paperDots, image.height(), Qt::white);
    painter.setPen(Qt::black);
    int top = kMargin;
    for (const PrintedLine& line : lines) {
        const int h = height(line);
        if (line.kind == PrintedLine::Kind::text) {
            drawText(painter, line, top, h);
        } else if (line.kind == PrintedLine::Kind::qrCode) {
            drawQr(painter, line, top, paperDots);
        } else {
            painter.setPen(QPen(Qt::red, 2, Qt::DashLine));
            painter.drawLine(0, top + kLineGap, image.width(), top + kLineGap);
            // The text is drawn with the painter's pen, so the red one must not stay for the next
            // line.
            painter.setPen(Qt::black);
        }
        top += h;
    }
    return image;
}

QString EscPosTicketPicture::save(const QList<PrintedLine>& lines, PrinterPaperSize paper,
                                  const QString& name) {
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("screenshots"));
    // Saving an image does not create missing folders.
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!draw(lines, paper).save(path)) {
        // A picture that was not kept fails the test that drew it.
        QTest::qFail(qPrintable(QStringLiteral("could not save ") + path), __FILE__, __LINE__);
        return QString();
    }
    return path;
}
