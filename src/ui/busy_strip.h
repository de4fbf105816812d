#pragma once

#include <QProgressBar>

// The thin running bar under a header or above a list while it loads; shown
// and hidden by its screen.
class BusyStrip : public QProgressBar {
    Q_OBJECT

  public:
    explicit BusyStrip(QWidget* parent = nullptr);
};
