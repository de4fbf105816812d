#pragma once

// What the benchmarks of whole screen paths share: the test back office on a
// thread of its own (so that both sides of a ratio measure the client alone),
// the bare baseline (the same requests posted one after another through a bare
// QNetworkAccessManager, every reply parsed with pugixml), the event loop's
// longest stall seen by a 5 ms timer, and the heap in use.
#include "support/back_office_actions.h"
#include "support/recorded_request.h"
#include "support/signed_in_back_office.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace bench {

// Runs the event loop until done() holds, checked whenever the loop has run
// out of events, so that it sleeps while it waits instead of spinning.
// Windows drawn off screen unless the environment names a platform. Call
// before the application object.
inline void offscreenUnlessSet() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

// Leaves out the offscreen platform's note at every resize of a window.
inline void quietOffscreenNotes() {
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (!message.contains(QLatin1String("propagateSizeHints"))) {
                previous(type, context, message);
            }
        });
}

inline void waitUntil(const std::function<bool()>& done) {
    if (done()) {
        return;
    }
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, [&] {
                         if (done()) {
                             loop.quit();
                         }
                     });
    loop.exec();
}

// Runs what is posted for later (deleteLater among it) until nothing is left.
inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The test back office, signed in, living on its own thread. Everything that
// touches the server goes through onServer.
class LoopbackBackOffice {
  public:
    LoopbackBackOffice() {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        onServer([this](TestBackOfficeServer&) {});
    }
    ~LoopbackBackOffice() {
        QMetaObject::invokeMethod(
            &m_context, [this] { m_office.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    LoopbackBackOffice(const LoopbackBackOffice&) = delete;
    LoopbackBackOffice& operator=(const LoopbackBackOffice&) = delete;

    // Runs fn on the server's thread and waits for it; the first call starts
    // the server with the sales actions of a small shop.
    void onServer(const std::function<void(TestBackOfficeServer&)>& fn) {
        QMetaObject::invokeMethod(
            &m_context,
            [this, &fn] {
                if (!m_office) {
                    m_office = std::make_unique<SignedInBackOffice>();
                    BackOfficeActions::install(m_office->server());
                    BackOfficeActions::seedSampleShop(m_office->server().world());
                    if (!m_office->server().start()) {
                        std::fprintf(stderr, "the test back office did not start\n");
                        std::abort();
                    }
                    m_session = m_office->session();
                    m_endpoint = m_office->server().endpoint();
                }
                fn(m_office->server());
            },
            Qt::BlockingQueuedConnection);
    }

    GlobalData session() const { return *m_session; }
    QUrl endpoint() const { return m_endpoint; }

    // The requests received since the last call, oldest first.
    QList<RecordedRequest> takeRequests() {
        QList<RecordedRequest> out;
        onServer([&out](TestBackOfficeServer& server) {
            out = server.requests();
            server.clearRequests();
        });
        return out;
    }

  private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<SignedInBackOffice> m_office;
    std::optional<GlobalData> m_session;
    QUrl m_endpoint;
};

// One request as it went out: its SOAP action and its body.
struct BareRequest {
    QByteArray soapAction;
    QByteArray body;
};

inline std::vector<BareRequest> bareRequestsOf(const QList<RecordedRequest>& recorded) {
    std::vector<BareRequest> out;
    for (const RecordedRequest& request : recorded) {
        out.push_back({request.header("SOAPAction"), request.body});
    }
    return out;
}

// A request as a ratio compares it: its route and elements (ComId aside).
inline QStringList describe(const QList<RecordedRequest>& recorded) {
    QStringList out;
    for (const RecordedRequest& request : recorded) {
        QString text = request.route();
        for (const auto& [name, value] : request.elements) {
            text += u' ' + name + u'=' + value;
        }
        out.append(text);
    }
    return out;
}

// The parsed replies of the bare side, held as a client would hold them.
struct BareReplies {
    std::vector<std::unique_ptr<pugi::xml_document>> documents;
};

// Parses a reply and the document its result carries as text.
inline bool parseReply(const QByteArray& bytes, BareReplies& kept) {
    auto outer = std::make_unique<pugi::xml_document>();
    if (!outer->load_buffer(bytes.constData(), size_t(bytes.size()))) {
        return false;
    }
    pugi::xml_node result = outer->find_node([](pugi::xml_node node) {
        const std::string_view name = node.name();
        return name.size() >= 6 && name.substr(name.size() - 6) == "Result";
    });
    const pugi::char_t* carried = result.child_value();
    kept.documents.push_back(std::move(outer));
    if (carried && *carried == '<') {
        auto inner = std::make_unique<pugi::xml_document>();
        if (!inner->load_string(carried)) {
            return false;
        }
        kept.documents.push_back(std::move(inner));
    }
    return true;
}

// The same requests posted one after another, each reply parsed.
inline QCoro::Task<bool> postBare(QNetworkAccessManager& manager, QUrl endpoint,
                                  const std::vector<BareRequest>& requests, BareReplies& kept) {
    for (const BareRequest& sent : requests) {
        QNetworkRequest request(endpoint);
        request.setRawHeader("SOAPAction", sent.soapAction);
        request.setRawHeader("Content-Type", "text/xml; charset=utf-8");
        QNetworkReply* reply = manager.post(request, sent.body);
        co_await reply;
        const QByteArray bytes = reply->readAll();
        reply->deleteLater();
        if (!parseReply(bytes, kept)) {
            co_return false;
        }
    }
    co_return true;
}

// The longest time the event loop went without serving a 5 ms timer.
class StallMeter {
  public:
    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        m_longest = 0;
        m_since.start();
        m_timer.start();
    }
    // Milliseconds.
    double stop() {
        tick();
        m_timer.stop();
        return m_longest;
    }

  private:
    void tick() {
        m_longest = std::max(m_longest, double(m_since.nsecsElapsed()) / 1e6);
        m_since.start();
    }

    QTimer m_timer;
    QElapsedTimer m_since;
    double m_longest = 0;
};

// Bytes the allocator has handed out and not had back.
inline double heapInUseMiB() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Whether a widget has been painted and, once ready() holds, every paint
// then due has been made: a screen that is ready need not paint that widget
// again. Qt posts its repaints at low priority; two events of the same
// priority posted one after the other from the moment ready() is seen come
// after them.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(
        QWidget* widget, std::function<bool()> ready = [] { return true; })
        : m_ready(std::move(ready)) {
        widget->installEventFilter(this);
    }
    bool painted() {
        if (m_step == Step::waiting && m_seen && m_ready()) {
            post(Step::first);
        }
        return m_step == Step::done;
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        m_seen = m_seen || event->type() == QEvent::Paint;
        return false;
    }
    bool event(QEvent* event) override {
        if (event->type() != kFlushed) {
            return QObject::event(event);
        }
        if (m_step == Step::first) {
            post(Step::second);
        } else {
            m_step = Step::done;
        }
        return true;
    }

  private:
    enum class Step { waiting, first, second, done };
    static constexpr QEvent::Type kFlushed = QEvent::Type(QEvent::User + 48);

    void post(Step step) {
        m_step = step;
        QCoreApplication::postEvent(this, new QEvent(kFlushed), Qt::LowEventPriority);
    }

    std::function<bool()> m_ready;
    bool m_seen = false;
    Step m_step = Step::waiting;
};

// CPU time of the calling thread, which the rest of the machine's load
// stretches far less than wall time.
inline double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// What one repetition measured, reported as counters beside its time: the
// longest stall of any of its runs, the mean heap growth and the mean CPU
// time of the interface thread.
struct Measured {
    double stallMs = 0;
    double heapMiB = 0;
    double uiCpuMs = 0;
    int runs = 0;

    void add(double runStallMs, double runHeapMiB, double runUiCpuMs) {
        stallMs = std::max(stallMs, runStallMs);
        heapMiB += runHeapMiB;
        uiCpuMs += runUiCpuMs;
        ++runs;
    }
    void report(benchmark::State& state) const {
        state.counters["stall_ms"] = stallMs;
        state.counters["heap_MiB"] = runs > 0 ? heapMiB / runs : 0;
        state.counters["ui_cpu_ms"] = runs > 0 ? uiCpuMs / runs : 0;
    }
};

// Times one run of a path in the benchmark's manual time, with its stall and
// the heap it leaves in use while its result is still held.
template <typename Run>
void measureRun(benchmark::State& state, Measured& measured, Run&& run) {
    StallMeter stalls;
    const double heapBefore = heapInUseMiB();
    const double cpuBefore = threadCpuMs();
    QElapsedTimer timer;
    stalls.start();
    timer.start();
    auto held = run();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double cpu = threadCpuMs() - cpuBefore;
    const double stall = stalls.stop();
    const double heap = heapInUseMiB() - heapBefore;
    state.SetIterationTime(seconds);
    measured.add(stall, heap, cpu);
    benchmark::DoNotOptimize(held);
}

// Runs of a screen path, each checked to post the requests of its first run;
// after() undoes the run outside the timing.
template <typename Run, typename After>
void screenRuns(benchmark::State& state, LoopbackBackOffice& office, const QStringList& requests,
                Run&& run, After&& after) {
    Measured measured;
    for (auto _ : state) {
        office.takeRequests();
        measureRun(state, measured, run);
        if (describe(office.takeRequests()) != requests) {
            state.SkipWithError("the screen posted other requests than its first run");
            break;
        }
        after();
    }
    measured.report(state);
}

// Runs of the bare side of those requests, after one that sets up the connection.
inline void bareRuns(benchmark::State& state, const QUrl& endpoint,
                     const std::vector<BareRequest>& requests) {
    QNetworkAccessManager manager;
    BareReplies warm;
    QCoro::waitFor(postBare(manager, endpoint, requests, warm));
    Measured measured;
    for (auto _ : state) {
        bool parsed = false;
        measureRun(state, measured, [&] {
            auto kept = std::make_unique<BareReplies>();
            parsed = QCoro::waitFor(postBare(manager, endpoint, requests, *kept));
            return kept;
        });
        if (!parsed) {
            state.SkipWithError("a bare reply did not parse");
            break;
        }
    }
    measured.report(state);
}

}  // namespace bench
