#pragma once

#include "platform/barcode_scanner.h"

class SpeechRecognizer;

// The camera and the microphone. Qt Multimedia, ZXing and pocketsphinx bring
// a dozen libraries that would be loaded at every start for a scanner or a
// spoken search that most sessions never open, so they live in a module
// loaded the first time either is asked for. Without the module every camera
// shows its no-camera notice, no language can be heard, and the reason is
// logged.
namespace MediaModule {

// Scanners over the device's cameras.
BarcodeScannerFactory cameraScanners();
// The recogniser of the device's microphone, for the life of the process.
SpeechRecognizer& speechRecognizer();

}  // namespace MediaModule
