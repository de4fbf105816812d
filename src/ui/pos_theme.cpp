#include "ui/pos_theme.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

bool PosTheme::apply(QApplication& app) {
    bool complete = true;
    for (const char* font : {":/assets/Roboto-Regular.ttf", ":/assets/Roboto-Medium.ttf"}) {
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(font)) < 0) {
            complete = false;
        }
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(0xf5, 0xf7, 0xfa));
    palette.setColor(QPalette::Highlight, QColor(0x15, 0x65, 0xc0));
    QApplication::setPalette(palette);
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(15);
    QApplication::setFont(font);

    QFile sheet(QStringLiteral(":/assets/pos_style.qss"));
    if (sheet.open(QIODevice::ReadOnly)) {
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    } else {
        complete = false;
    }
    return complete;
}
