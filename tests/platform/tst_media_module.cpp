// The camera and the microphone as the application gets them: from their
// module, which this program (like the application) does not link.
#include "platform/camera_preview.h"
#include "platform/media_module.h"
#include "platform/speech_recognizer.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QTest>

#include <memory>

// Class names are read through the virtual metaObject(), so the concrete types are checked without
// their headers.
class TstMediaModule : public QObject {
    Q_OBJECT

  private slots:
    void camerasComeFromTheModule() {
        const std::unique_ptr<BarcodeScanner> scanner =
            MediaModule::cameraScanners()({BarcodeFormat::Ean13});
        QCOMPARE(scanner->metaObject()->className(), "QtBarcodeScanner");
        // The caller owns the view; declared after the scanner, it is destroyed first.
        const std::unique_ptr<QWidget> view(scanner->view());
        QVERIFY(qobject_cast<CameraPreview*>(view.get()));
        // Without a camera both the scanner and its view must say so; the check above has already
        // proved the type for the static_cast.
        if (QMediaDevices::videoInputs().isEmpty()) {
            QVERIFY(!scanner->available());
            QVERIFY(static_cast<CameraPreview*>(view.get())->unavailable());
        }
    }

    void theRecognizerComesFromTheModule() {
        // A cross-cast: the object is asked at run time whether it is also a QObject.
        auto* recognizer = dynamic_cast<QObject*>(&SpeechRecognizer::instance());
        QVERIFY(recognizer);
        QCOMPARE(recognizer->metaObject()->className(), "PocketsphinxSpeechRecognizer");
        QVERIFY(&MediaModule::speechRecognizer() == &SpeechRecognizer::instance());
    }
};

QTEST_MAIN(TstMediaModule)
#include "tst_media_module.moc"
