#pragma once

class QWidget;

// Disabling or hiding a control without handing its focus on. Qt gives the
// focus of a control disabled or hidden under it to the next one of the tab
// chain, as the Tab key does; a text field that takes it so has its text
// selected, and the next key typed replaces what it held (the unit of an
// order's next line, typed over after its close button went grey). A control
// that holds the focus leaves it with holder instead, where a key typed
// changes nothing, until the page puts it where the next step is typed.
class FocusPark {
  public:
    FocusPark() = delete;

    static void setEnabled(QWidget* control, bool enabled, QWidget* holder);
    static void setVisible(QWidget* control, bool visible, QWidget* holder);
};
