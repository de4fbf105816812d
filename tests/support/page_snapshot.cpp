/*
 * Turns widgets into pictures and measures what the pictures hold, pixel by pixel, so that a test
 * can judge drawing by numbers. saveSnapshot gets its picture from renderPage; the measuring
 * functions take a finished picture, with areas in its pixels, and keep nothing between calls. The
 * contrast measures rest on contrastRatio, which runs from 1 for equal colours to 21 for black and
 * white. shownWhole needs no picture: it asks the widget for its geometry.
 */
#include "support/page_snapshot.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>

QImage renderPage(QWidget* page, QSize size) {
    page->resize(size);
    page->show();
    // Let layouts settle and pending updates run before painting.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
    // A new QImage holds undefined pixels, so it is filled first; white then shows wherever the
    // page paints nothing.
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
        // qFail records the failure and returns, so the test goes on and gets the empty path.
        return QString();
    }
    return path;
}

bool inked(const QImage& picture, const QRect& area) {
    const QRect inside = area & picture.rect();
    if (inside.isEmpty()) {
        return false;
    }
    // The top left pixel of the clipped area counts as the ground, and one pixel a single shade
    // away from it is enough. A plain area gives false whatever its colour.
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

double contrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of a and b does not matter: black and white
    // give (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double edgeContrast(const QImage& image, const QRect& box) {
    const int x = box.center().x();
    // With box.top() at 50 the panel is read at row 47 and the outline sought in rows 49 to 52.
    // The box needs at least three rows of picture above it.
    const QColor panel = image.pixelColor(x, box.top() - 3);
    double best = 1;
    for (int y = box.top() - 1; y <= box.top() + 2; ++y) {
        best = std::max(best, contrastRatio(image.pixelColor(x, y), panel));
    }
    return best;
}

bool shownWhole(const QWidget* widget) {
    const QWidget* frame = widget->window();
    for (const QWidget* holder = widget->parentWidget(); holder; holder = holder->parentWidget()) {
        // The walk goes outwards from the parent and stops at the nearest scroll area, whose
        // viewport clips the widget. A scroll area passed in is itself judged by what holds it.
        if (const auto* area = qobject_cast<const QScrollArea*>(holder)) {
            frame = area->viewport();
            break;
        }
    }
    const QRect shown(widget->mapTo(frame, QPoint()), widget->size());
    return widget->isVisible() && frame->rect().contains(shown);
}
double labelContrast(const QImage& labelled, const QImage& bare, const QRect& area,
                     const QColor& ink) {
    const QRect within = area.intersected(labelled.rect()).intersected(bare.rect());
    double worst = 0;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            const QColor shown = labelled.pixelColor(x, y);
            // Each channel may lie up to 24 from the ink, which leaves out the paler blends at the
            // edges of letters: for black ink 24, 24, 24 counts and 25, 0, 0 does not.
            if (qAbs(shown.red() - ink.red()) <= 24 && qAbs(shown.green() - ink.green()) <= 24 &&
                qAbs(shown.blue() - ink.blue()) <= 24) {
                const double ratio = contrastRatio(ink, bare.pixelColor(x, y));
                // A real ratio is at least 1, so 0 can stand for no match yet.
                worst = worst == 0 ? ratio : std::min(worst, ratio);
            }
        }
    }
    return worst;
}

double contrastWithGround(const QImage& shot, const QRect& area, QPoint groundAt) {
    const QColor ground = shot.pixelColor(groundAt);
    // Two equal colours give 1, so an area with nothing drawn, or wholly outside the picture,
    // gives 1 too.
    double most = 1;
    const QRect within = area.intersected(shot.rect());
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            most = std::max(most, contrastRatio(ground, shot.pixelColor(x, y)));
        }
    }
    return most;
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
            // The channel differences are added up: 30 + 30 + 30 is still ground, 31 + 30 + 30 is
            // drawn.
            if (distance > 90) {
                inked |= QRect(x, y, 1, 1);
            }
        }
    }
    return inked;
}
