#pragma once

#include "ui/navigator_page.h"

#include <QString>

// A blank page known by its object name: it stands in for a screen the test
// does not drive, so the test can see that it was opened.
inline NavigatorPage* namedPage(const QString& name) {
    auto* page = new NavigatorPage;
    page->setObjectName(name);
    return page;
}
