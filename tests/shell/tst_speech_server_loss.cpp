// The voice preview against a speech server of the test's own
// (speech-dispatcher with espeak-ng, speaking into the session's null sound
// sink), ended by its process id between two previews and while one speaks,
// as the server ends by itself after its idle time or by a fault.
#include "shell/qt_speech_engine.h"
#include "shell/voice_preview.h"
#include "support/backstop.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>

namespace {

// Portuguese: flite, the other engine, has no voice of it, so only the
// server can read the sample.
const QString kLanguage = QStringLiteral("pt-PT");

// A speech-dispatcher with its own configuration, socket and process-id file,
// which this process alone talks to. Nothing starts another in its place: the
// configuration turns the client library's spawning off.
class OwnSpeechServer {
  public:
    explicit OwnSpeechServer(const QString& dir) : m_dir(dir) {
        const QString conf = m_dir + QStringLiteral("/speech-dispatcher");
        QDir().mkpath(conf + QStringLiteral("/modules"));
        QFile settings(conf + QStringLiteral("/speechd.conf"));
        if (settings.open(QIODevice::WriteOnly)) {
            settings.write(
                "AudioOutputMethod \"pulse\"\n"
                "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                "DefaultModule espeak-ng\n"
                "DisableAutoSpawn\n");
        }
        QFile module(conf + QStringLiteral("/modules/espeak-ng.conf"));
        if (module.open(QIODevice::WriteOnly)) {
            module.close();
        }
    }

    QString configHome() const { return m_dir; }
    QString socketPath() const { return m_dir + QStringLiteral("/speechd.sock"); }

    // Starts the server and waits until it listens: it loads every voice
    // first, seconds on a busy machine.
    bool start() {
        QFile::remove(socketPath());
        m_process = std::make_unique<QProcess>();
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->setStandardErrorFile(m_dir + QStringLiteral("/speechd.log"));
        m_process->start(
            QStringLiteral("speech-dispatcher"),
            {QStringLiteral("--run-single"), QStringLiteral("--timeout"), QStringLiteral("0"),
             QStringLiteral("--log-level"), QStringLiteral("1"), QStringLiteral("--config-dir"),
             m_dir + QStringLiteral("/speech-dispatcher"), QStringLiteral("--socket-path"),
             socketPath(), QStringLiteral("--pid-file"), m_dir + QStringLiteral("/speechd.pid")});
        if (!m_process->waitForStarted()) {
            return false;
        }
        return QTest::qWaitFor(
                   [this] {
                       return QFile::exists(socketPath()) ||
                              m_process->state() == QProcess::NotRunning;
                   },
                   backstopMs()) &&
               m_process->state() == QProcess::Running;
    }

    // Ends the server by its process id, and waits until it is gone.
    bool end(int signal) {
        if (!m_process || m_process->state() != QProcess::Running) {
            return false;
        }
        ::kill(pid_t(m_process->processId()), signal);
        const bool ended = m_process->waitForFinished(backstopMs());
        m_process.reset();
        return ended;
    }

    ~OwnSpeechServer() { end(SIGKILL); }

  private:
    QString m_dir;
    std::unique_ptr<QProcess> m_process;
};

// Whether sound can be played here at all: the session's sound server, into
// which the speech server plays, takes a connection. Asking the toolkit's own
// audio instead would start a sound client in this process, whose threads
// race its teardown at exit.
bool canPlayAudio(QString* why) {
    QLocalSocket probe;
    probe.connectToServer(qEnvironmentVariable("XDG_RUNTIME_DIR") +
                          QStringLiteral("/pulse/native"));
    const bool connected = probe.waitForConnected(backstopMs());
    *why = probe.errorString();
    return connected;
}

struct PreviewRun {
    int failed = 0;
    int missing = 0;
    qint64 elapsedMs = 0;
    bool playingAfter = true;
};

// One preview, awaited to its end.
PreviewRun preview(VoicePreview& voices) {
    QSignalSpy failed(&voices, &VoicePreview::previewFailed);
    QSignalSpy missing(&voices, &VoicePreview::voiceMissing);
    QElapsedTimer elapsed;
    elapsed.start();
    POS_AWAIT(voices.previewVoice());
    return {int(failed.count()), int(missing.count()), elapsed.elapsed(), voices.previewPlaying()};
}

}  // namespace

class TestSpeechServerLoss : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_dir;
    std::unique_ptr<OwnSpeechServer> m_server;
    std::shared_ptr<QtSpeechEngine> m_engine;
    std::unique_ptr<VoicePreview> m_voices;

    // The preview speaks the whole sample with the server there.
    void expectSpoken() {
        const PreviewRun run = preview(*m_voices);
        QCOMPARE(run.failed, 0);
        QCOMPARE(run.missing, 0);
        QVERIFY(!run.playingAfter);
        // The sentence takes well over a second to say.
        QVERIFY2(run.elapsedMs > 1000, qPrintable(QString::number(run.elapsedMs)));
    }

  private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher")).isEmpty(),
                 "speech-dispatcher is not installed");
        m_server = std::make_unique<OwnSpeechServer>(m_dir.path());
        // The client library reads both as it connects: this server alone,
        // and its spawning turned off.
        qputenv("SPEECHD_ADDRESS", ("unix_socket:" + m_server->socketPath()).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_server->configHome().toUtf8());
        QString why;
        if (!canPlayAudio(&why)) {
            QSKIP(qPrintable(QStringLiteral("no audio output: ") + why));
        }
        QVERIFY(m_server->start());
        m_engine = std::make_shared<QtSpeechEngine>();
        m_voices = std::make_unique<VoicePreview>(m_engine);
        m_voices->setLanguageCode(QStringLiteral("pt"));
        QCOMPARE(m_voices->speechCode(), kLanguage);
        POS_AWAIT(m_voices->loadVoices());
        QVERIFY(!m_voices->voices().isEmpty());
        expectSpoken();
    }

    void cleanupTestCase() {
        m_voices.reset();
        m_engine.reset();
    }

    // The server ends between two previews: the next one fails with the
    // engine's error, and once a server is there again the one after that
    // speaks through a connection of its own.
    void previewAfterTheServerEnded_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("ended, as after its idle time") << int(SIGTERM);
        QTest::newRow("killed") << int(SIGKILL);
    }

    void previewAfterTheServerEnded() {
        QFETCH(int, signal);
        QVERIFY(m_server->end(signal));

        const PreviewRun gone = preview(*m_voices);
        QCOMPARE(gone.failed, 1);
        QCOMPARE(gone.missing, 0);
        QVERIFY(!gone.playingAfter);

        QVERIFY(m_server->start());
        expectSpoken();
    }

    // The server ends while a preview runs, at its start or while the sample
    // is being spoken: the preview ends, with the engine's error.
    void serverEndsDuringThePreview_data() {
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<int>("signal");
        QTest::newRow("at once") << 0 << int(SIGKILL);
        QTest::newRow("while speaking, killed") << 1200 << int(SIGKILL);
        QTest::newRow("while speaking, ended") << 1200 << int(SIGTERM);
    }

    void serverEndsDuringThePreview() {
        QFETCH(int, afterMs);
        QFETCH(int, signal);
        bool ended = false;
        QTimer::singleShot(afterMs, this, [&] { ended = m_server->end(signal); });

        const PreviewRun cut = preview(*m_voices);
        QVERIFY(ended);
        QCOMPARE(cut.failed, 1);
        QCOMPARE(cut.missing, 0);
        QVERIFY(!cut.playingAfter);

        QVERIFY(m_server->start());
        expectSpoken();
    }
};

QTEST_GUILESS_MAIN(TestSpeechServerLoss)
#include "tst_speech_server_loss.moc"
