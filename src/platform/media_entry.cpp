// The camera and the microphone as a module of their own, loaded by
// MediaModule the first time the application asks for either.
#include "platform/pocketsphinx_speech_recognizer.h"
#include "platform/qt_barcode_scanner.h"

extern "C" Q_DECL_EXPORT BarcodeScanner* posCameraScanner(const BarcodeFormats* formats) {
    return new QtBarcodeScanner(*formats);
}

extern "C" Q_DECL_EXPORT SpeechRecognizer* posSpeechRecognizer() {
    static PocketsphinxSpeechRecognizer recognizer;
    return &recognizer;
}
