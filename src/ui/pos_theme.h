#pragma once

class QApplication;

// The look of the whole application: Fusion with a light palette, the Roboto
// fonts from the assets and the application style sheet.
class PosTheme {
  public:
    // Loads the fonts and the style sheet; false when an asset is missing.
    static bool apply(QApplication& app);
};
