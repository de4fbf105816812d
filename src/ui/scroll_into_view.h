#pragma once

class QScrollArea;
class QWidget;

// Brings a widget into sight in the scroll area that holds it, with room
// around it for its caption and its message, once the layouts that its last
// change left pending have settled: a message shown below the fold or a field
// far from the button that refused it is seen where it is.
class ScrollIntoView {
  public:
    // Nothing happens for a hidden widget or one outside any scroll area.
    static void reveal(QWidget* widget, int margin);
    // Lets the layouts between the widget and the scroll area that holds it
    // settle now, so that its place in the area is the one it will have:
    // that area, or nullptr outside any.
    static QScrollArea* settle(QWidget* widget);
};
