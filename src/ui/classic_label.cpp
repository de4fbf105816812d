#include "ui/classic_label.h"

#include "ui/classic_theme.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <vector>

ClassicLabel::ClassicLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void ClassicLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFont font = this->font();
    const qreal pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    const qreal lineHeight = pixels * ClassicTheme::kLineHeight;
    const QRectF box = contentsRect();

    QTextLayout layout(QString(text()).replace(u'\n', QChar::LineSeparator), font);
    QTextOption option;
    option.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                  : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wordWrap() ? box.width() : 1e6);
        lines.push_back(line);
    }
    layout.endLayout();

    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    const qreal height = lineHeight * qreal(lines.size());
    qreal top = box.top();
    if (align & Qt::AlignVCenter) {
        top += (box.height() - height) / 2;
    } else if (align & Qt::AlignBottom) {
        top += box.height() - height;
    }
    painter.setPen(palette().color(foregroundRole()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QTextLine& line = lines[i];
        qreal x = box.left();
        if (align & Qt::AlignHCenter) {
            x += (box.width() - line.naturalTextWidth()) / 2;
        } else if (align & Qt::AlignRight) {
            x += box.width() - line.naturalTextWidth();
        }
        // Each line's glyphs sit in the middle of its line height.
        const qreal y = top + lineHeight * qreal(i) + (lineHeight - line.height()) / 2;
        line.draw(&painter, QPointF(x, y));
    }
}
