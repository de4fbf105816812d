#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QWidget;

// Renders a widget offscreen at a given size, as a person would see it.
QImage renderPage(QWidget* page, QSize size);

// Renders and saves it as <build>/screenshots/<name>.png; returns the path.
QString saveSnapshot(QWidget* page, QSize size, const QString& name);
