#pragma once

class BarcodeScanner;

// Gives a camera scanner the notice its picture area shows without a camera:
// the camera-off icon over "cameraUnavailable", in the screen's language.
class CameraNotice {
  public:
    static void applyTo(BarcodeScanner& scanner);
};
