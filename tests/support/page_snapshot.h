#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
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

// How well a label in its ink colour reads on what it is drawn over: bare is
// the same picture without the label; the least ratio between the ink and
// the ground under any pixel near the ink in area, 0 where no such pixel is.
double labelContrast(const QImage& labelled, const QImage& bare, const QRect& area,
                     const QColor& ink);

// How far what is drawn on a plain fill stands out of it: the ratio between
// the fill at groundAt and the pixel in area that differs most from it.
double contrastWithGround(const QImage& shot, const QRect& area, QPoint groundAt);

// How far the top edge of box stands out of the panel just above it, down
// the box's middle: the best ratio over the rows where the outline may lie.
double edgeContrast(const QImage& image, const QRect& box);

// What is drawn in an area of a picture: the bounds of the pixels that differ
// clearly from the ground; empty where nothing is.
QRect inkedBounds(const QImage& shot, const QRect& area, const QColor& ground);

// Whether the widget shows whole in the visible part of the scroll area that
// holds it (or of its window, outside any).
bool shownWhole(const QWidget* widget);
