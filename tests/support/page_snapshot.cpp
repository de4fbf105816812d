#include "support/page_snapshot.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QWidget>

QImage renderPage(QWidget* page, QSize size) {
    page->resize(size);
    page->show();
    // Let layouts settle and pending updates run before painting.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    page->render(&image);
    return image;
}

QString saveSnapshot(QWidget* page, QSize size, const QString& name) {
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    renderPage(page, size).save(path);
    return path;
}

bool shownWhole(const QWidget* widget) {
    const QWidget* frame = widget->window();
    for (const QWidget* holder = widget->parentWidget(); holder; holder = holder->parentWidget()) {
        if (const auto* area = qobject_cast<const QScrollArea*>(holder)) {
            frame = area->viewport();
            break;
        }
    }
    const QRect shown(widget->mapTo(frame, QPoint()), widget->size());
    return widget->isVisible() && frame->rect().contains(shown);
}

QRect inkedBounds(const QImage& shot, const QRect& area, const QColor& ground) {
    QRect inked;
    const QRect within = area.intersected(shot.rect());
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            const QColor colour = shot.pixelColor(x, y);
            const int distance = qAbs(colour.red() - ground.red()) +
                                 qAbs(colour.green() - ground.green()) +
                                 qAbs(colour.blue() - ground.blue());
            if (distance > 90) {
                inked |= QRect(x, y, 1, 1);
            }
        }
    }
    return inked;
}
