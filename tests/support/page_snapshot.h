#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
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

// The contrast ratio of two colours as the accessibility rules count it.
double contrastRatio(const QColor& a, const QColor& b);

// How far the top edge of box stands out of the panel just above it, down
// the box's middle: the best ratio over the rows where the outline may lie.
double edgeContrast(const QImage& image, const QRect& box);

// What is drawn in an area of a picture: the bounds of the pixels that differ
// clearly from the ground; empty where nothing is.
QRect inkedBounds(const QImage& shot, const QRect& area, const QColor& ground);

// Whether the widget shows whole in the visible part of the scroll area that
// holds it (or of its window, outside any).
bool shownWhole(const QWidget* widget);
