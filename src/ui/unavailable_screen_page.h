#pragma once

#include "ui/navigator_page.h"

// Stands in for a working screen that this version does not have yet: it names
// the screen, says so, and leads back to sign-in.
class UnavailableScreenPage : public NavigatorPage {
    Q_OBJECT

  public:
    UnavailableScreenPage(const QString& screenName, const QString& backLabel,
                          QWidget* parent = nullptr);

  signals:
    void backRequested();
};
