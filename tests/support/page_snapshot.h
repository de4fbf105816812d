#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QWidget;

// Renders a widget offscreen at a given size, as a person would see it.
QImage renderPage(QWidget* page, QSize size);

// Renders and saves it as <build>/screenshots/<name>.png; returns the path.
// A picture it cannot save fails the running test, and gives "".
QString saveSnapshot(QWidget* page, QSize size, const QString& name);

// Whether the picture holds more than one colour in the area: something is
// drawn there.
bool inked(const QImage& picture, const QRect& area);

// Whether the widget shows whole in the visible part of the scroll area that
// holds it (or of its window, outside any).
bool shownWhole(const QWidget* widget);
