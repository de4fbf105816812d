// The text-to-speech engine as the application gets it: from its module,
// which this program (like the application) does not link.
#include "shell/speech_engine.h"
#include "shell/speech_module.h"

#include <QTest>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

class TstSpeechModule : public QObject {
    Q_OBJECT

  private slots:
    void theEngineComesFromTheModule() {
        const std::shared_ptr<SpeechEngine> engine = SpeechModule::engine();
        QVERIFY(engine);
        int status = 0;
        const std::unique_ptr<char, decltype(&std::free)> name(
            abi::__cxa_demangle(typeid(*engine).name(), nullptr, nullptr, &status), &std::free);
        QCOMPARE(status, 0);
        QCOMPARE(QByteArray(name.get()), QByteArray("QtSpeechEngine"));
        // Each caller has an engine of its own.
        QVERIFY(SpeechModule::engine() != engine);
    }
};

QTEST_GUILESS_MAIN(TstSpeechModule)
#include "tst_speech_module.moc"
