#include "support/page_snapshot.h"

#include <QApplication>
#include <QDir>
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
