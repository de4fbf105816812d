#include "support/page_snapshot.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QTest>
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
    if (!renderPage(page, size).save(path)) {
        // A picture that was not kept fails the test that took it.
        QTest::qFail(qPrintable(QStringLiteral("could not save ") + path), __FILE__, __LINE__);
        return QString();
    }
    return path;
}

bool inked(const QImage& picture, const QRect& area) {
    const QRect inside = area & picture.rect();
    if (inside.isEmpty()) {
        return false;
    }
    const QRgb ground = picture.pixel(inside.topLeft());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (picture.pixel(x, y) != ground) {
                return true;
            }
        }
    }
    return false;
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
