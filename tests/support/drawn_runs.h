#pragma once

#include <QList>
#include <QRectF>
#include <QString>

class QWidget;

// A run of text as the paint engine is handed it: one piece of one
// direction and one font, with where it stands in the widget (its left end,
// its advance and its line's height).
struct DrawnRun {
    QString text;
    QRectF box;
};

// Every run of text a widget and its children draw, in the order drawn.
// Painted as the screen paints it: in the application's direction.
QList<DrawnRun> drawnRuns(QWidget* widget);

// The runs that stand inside area, sorted from left to right.
QList<DrawnRun> runsIn(const QList<DrawnRun>& runs, const QRectF& area);

// What a person reads from left to right in area: the runs' texts joined in
// the order they stand.
QString readLeftToRight(const QList<DrawnRun>& runs, const QRectF& area);
