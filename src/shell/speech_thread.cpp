#include "shell/speech_thread.h"

#include "foundation/pos_exception.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

#include <pthread.h>
#include <signal.h>

namespace {

thread_local QObject* t_home = nullptr;

class Thread final : public QThread {
  public:
    Thread() {
        setObjectName(QStringLiteral("speech"));
        m_home->moveToThread(this);
    }

    QObject* home() const { return m_home; }

  protected:
    void run() override {
        // A speech server that ends between two of its client library's writes
        // would take the whole process down with it: the write fails instead.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        t_home = m_home;
        exec();
        // The toolkit's objects go in the thread they were made in.
        delete m_home;
        t_home = nullptr;
    }

  private:
    QObject* m_home = new QObject;
};

QMutex g_mutex;
Thread* g_thread = nullptr;

// At the application's end, before its objects go: the thread deletes its
// own and stops.
void endThread() {
    Thread* thread = nullptr;
    {
        const QMutexLocker lock(&g_mutex);
        thread = std::exchange(g_thread, nullptr);
    }
    if (thread) {
        thread->quit();
        thread->wait();
        delete thread;
    }
}

}  // namespace

QObject& SpeechThread::home() {
    Q_ASSERT(t_home);
    return *t_home;
}

QObject* SpeechThread::receiver() {
    const QMutexLocker lock(&g_mutex);
    if (!g_thread && QCoreApplication::instance()) {
        g_thread = new Thread;
        g_thread->start();
        qAddPostRoutine(endThread);
    }
    return g_thread ? g_thread->home() : nullptr;
}

std::exception_ptr SpeechThread::gone() {
    return std::make_exception_ptr(StateError(QStringLiteral("O motor de voz já terminou.")));
}
