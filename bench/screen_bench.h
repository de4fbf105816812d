#pragma once

// What the benchmarks of whole screens share. A screen runs in this process
// against the loopback test back office; its path is set against the bare one
// in the same run: the same request posted through a bare
// QNetworkAccessManager, its reply parsed with pugixml. Beside the times they
// print the longest the event loop went without running a 5 ms timer, and the
// heap the path still holds at its end.
#include "client/pos_request.h"
#include "client/pos_service.h"
#include "heap_peak.h"
#include "i18n/pos_locale_catalog.h"
#include "support/signed_in_back_office.h"
#include "ui/frame_locale.h"
#include "ui/navigator.h"
#include "ui/pos_theme.h"
#include "ui/screen_state.h"

#include <QAbstractEventDispatcher>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <malloc.h>
#include <time.h>

namespace bench {

// The longest gap between two runs of a 5 ms timer, per phase.
class StallMeter {
  public:
    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    void start() {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    // The longest gap since start() or the last phase, up to now; starts the next.
    double phase() {
        tick();
        const double longest = m_longest;
        m_longest = 0;
        return longest;
    }
    double stop() {
        const double longest = phase();
        m_timer.stop();
        return longest;
    }

  private:
    void tick() {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, double(now - m_last) / 1e6);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    double m_longest = 0;
};

// Bytes the heap hands out now, mapped blocks included.
inline double heapMiB() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// CPU time of the calling thread, which the rest of the machine's load
// stretches far less than wall time.
inline double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline double elapsedMs(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs the event loop until done() holds, looked at whenever the screen's
// state has changed (when a state is given) and whenever the loop has run out
// of events, so that it sleeps while it waits. Work the screen leaves for
// later turns of the loop (a long list laid out in batches) is not waited for.
inline bool waitUntil(const std::function<bool()>& done, const ScreenState* state = nullptr,
                      int backstopMs = 600000) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    const auto check = [&] {
        if (done()) {
            loop.quit();
        }
    };
    if (state) {
        QObject::connect(state, &ScreenState::changed, &loop, check);
    }
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, check);
    QTimer::singleShot(backstopMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

inline bool waitUntil(const ScreenState& state, const std::function<bool()>& done,
                      int backstopMs = 600000) {
    return waitUntil(done, &state, backstopMs);
}

// Runs what is posted for later (deleteLater among it) until nothing is left.
inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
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

// Lets posted layouts run, then paints the window at once, as the screen shows it.
inline void paintNow(QWidget* window) {
    QCoreApplication::processEvents();
    window->repaint();
}

// What the bare path keeps: the reply's tree, the documents its result
// carries as text, one inside the other, when it carries any, and the rows
// counted in the innermost.
struct BareRead {
    std::unique_ptr<pugi::xml_document> tree;
    std::vector<std::unique_ptr<pugi::xml_document>> carried;
    qsizetype rows = -1;
};

// The first element of the document whose text is a document of its own.
inline pugi::xml_node carrier(const pugi::xml_document& document) {
    return document.find_node([](pugi::xml_node node) {
        const pugi::char_t* text = node.child_value();
        return node.type() == pugi::node_element && text && *text == '<';
    });
}

// Posts the request as the transport does and parses the reply with pugixml,
// and each document carried as text inside the last one (at most three deep),
// counting the elements of the innermost named row when a name is given.
inline QCoro::Task<BareRead> bareRead(QNetworkAccessManager& manager, PosRequest request,
                                      QUrl endpoint, const char* row = nullptr) {
    QNetworkRequest post(endpoint);
    post.setRawHeader("SOAPAction", request.soapAction.toUtf8());
    post.setRawHeader("Content-Type", "text/xml; charset=utf-8");
    QNetworkReply* reply = manager.post(post, request.envelope.toUtf8());
    co_await reply;
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    BareRead read{std::make_unique<pugi::xml_document>(), {}, 0};
    if (!read.tree->load_buffer(body.constData(), size_t(body.size()))) {
        read.rows = -1;
        co_return read;
    }
    constexpr int kDeepest = 3;
    pugi::xml_document* innermost = read.tree.get();
    for (int depth = 0; depth < kDeepest; ++depth) {
        const pugi::xml_node holder = carrier(*innermost);
        if (!holder) {
            break;
        }
        auto carried = std::make_unique<pugi::xml_document>();
        if (!carried->load_string(holder.child_value())) {
            read.rows = -1;
            co_return read;
        }
        innermost = carried.get();
        read.carried.push_back(std::move(carried));
    }
    if (!row) {
        co_return read;
    }
    struct Counter : pugi::xml_tree_walker {
        const char* name;
        qsizetype count = 0;
        bool for_each(pugi::xml_node& node) override {
            count += std::strcmp(node.name(), name) == 0 ? 1 : 0;
            return true;
        }
    } counter;
    counter.name = row;
    innermost->traverse(counter);
    read.rows = counter.count;
    co_return read;
}

// Requests posted one after another as bareRead posts them, every reply
// parsed and kept as a client would keep it; false once one does not parse.
inline QCoro::Task<bool> bareReadAll(QNetworkAccessManager& manager,
                                     const std::vector<PosRequest>& requests, QUrl endpoint,
                                     std::vector<BareRead>& kept) {
    for (const PosRequest& request : requests) {
        QCoro::Task<BareRead> reading = bareRead(manager, request, endpoint);
        BareRead read = co_await std::move(reading);
        if (read.rows < 0) {
            co_return false;
        }
        kept.push_back(std::move(read));
    }
    co_return true;
}

// What the bare side read: each read's time, the rows of the name counted in
// its reply (-1 where it did not parse) and the most the heap held above its
// start while it read; the heap all the replies held together at its end, and
// the most it held meanwhile.
struct BareReads {
    std::vector<double> times;
    std::vector<qsizetype> rows;
    std::vector<double> peaks;
    double heap = 0;
    double peak = 0;

    double total() const { return std::accumulate(times.begin(), times.end(), 0.0); }
};

// Times the requests posted one after another as bareRead posts them, each
// made as its read's time starts, counting the elements named row in each
// reply; the heap is read while every reply is still held.
inline BareReads timeBareReads(QNetworkAccessManager& manager, const QUrl& endpoint,
                               const std::vector<std::function<PosRequest()>>& requests,
                               const char* row = "Table") {
    BareReads reads;
    std::vector<BareRead> kept;
    kept.reserve(requests.size());
    reads.times.reserve(requests.size());
    const double heap = heapMiB();
    const double held = heap::nowMiB();
    double peak = 0;
    for (const std::function<PosRequest()>& request : requests) {
        const heap::PeakMeter one;
        QElapsedTimer timer;
        timer.start();
        kept.push_back(QCoro::waitFor(bareRead(manager, request(), endpoint, row)));
        reads.times.push_back(elapsedMs(timer));
        reads.peaks.push_back(one.above());
        peak = std::max(peak, heap::peakMiB() - held);
    }
    reads.heap = heapMiB() - heap;
    reads.peak = peak;
    for (const BareRead& read : kept) {
        reads.rows.push_back(read.rows);
    }
    return reads;
}

// Times the bare side of a run as timeBareReads does, into the run's bare time
// (all the requests'), the heap their replies hold and its peak.
template <typename Run>
BareReads timeBareSide(Run& run, QNetworkAccessManager& manager, const QUrl& endpoint,
                       const std::vector<std::function<PosRequest()>>& requests) {
    BareReads reads = timeBareReads(manager, endpoint, requests);
    run.bare = reads.total();
    run.bareHeap = reads.heap;
    run.barePeak = reads.peak;
    return reads;
}

// A Mob reply whose result holds the rows' data set as it is, not escaped.
inline QString dataSetReply(const QString& rows) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><MobResponse "
               "xmlns=\"http://tempuri.org/\"><MobResult><NewDataSet>") +
           rows +
           QStringLiteral("</NewDataSet></MobResult></MobResponse></soap:Body></soap:Envelope>");
}

// The articles a product search finds, as POS.ReadProduct lists them, every
// one kept in stock.
inline QString productSearchReply(int count) {
    QString rows;
    rows.reserve(count * 260);
    for (int i = 1; i <= count; ++i) {
        rows += QStringLiteral(
                    "<Table><Referencia>CAFE_%1</Referencia><Descricao>Café_moído_%1_250_g"
                    "</Descricao><Preco_Venda>%2.%3</Preco_Venda><Unidade>Un</Unidade>"
                    "<Stock>1</Stock><Servico>0</Servico><Existencias>%4</Existencias></Table>")
                    .arg(i)
                    .arg(1 + i % 40)
                    .arg(i % 100, 2, 10, QChar(u'0'))
                    .arg(i % 300);
    }
    return dataSetReply(rows);
}

// The request build makes of the session and those arguments, made anew each
// time it is posted, with a new communication id, as the client makes it.
template <typename... Args>
std::function<PosRequest()> sessionRequest(const GlobalData& session,
                                           PosRequest (*build)(const GlobalData&, const QString&,
                                                               Args...),
                                           std::decay_t<Args>... args) {
    return [session, build, args...] {
        return build(session, PosService::newComId(session), args...);
    };
}

// Answers every request of the action with the same reply.
inline void answer(SignedInBackOffice& office, const QString& action, const QString& reply) {
    office.server().setHandler(action, [reply](const RecordedRequest&, BackOfficeWorld&) {
        return ScriptedReply::text(reply);
    });
}

// The scroll area of the screen that holds most to scroll.
inline QAbstractScrollArea* tallestScrollArea(QWidget* screen) {
    QAbstractScrollArea* tallest = nullptr;
    for (QAbstractScrollArea* area : screen->findChildren<QAbstractScrollArea*>()) {
        if (area->isVisibleTo(screen) &&
            (!tallest ||
             area->verticalScrollBar()->maximum() > tallest->verticalScrollBar()->maximum())) {
            tallest = area;
        }
    }
    return tallest;
}

// One notch of a mouse wheel over the middle of the area, down when negative.
inline void wheel(QAbstractScrollArea* area, int notches) {
    const QPointF at = QRectF(area->viewport()->rect()).center();
    QWheelEvent event(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &event);
}

inline double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The median of one measure over the runs.
template <typename Run>
double median(const std::vector<Run>& runs, double Run::*field) {
    std::vector<double> values;
    values.reserve(runs.size());
    for (const Run& run : runs) {
        values.push_back(run.*field);
    }
    return median(std::move(values));
}

// The median over the runs of whichever measure it is given.
template <typename Run>
auto medians(const std::vector<Run>& runs) {
    return [&runs](double Run::*field) { return median(runs, field); };
}

// The runs and sizes the command line asks for ("--runs=5 --sizes=200,1000").
struct Options {
    int runs;
    std::vector<int> sizes;
};

inline Options options(int argc, char** argv, int runs, std::vector<int> sizes) {
    Options chosen{runs, std::move(sizes)};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with("--runs=")) {
            chosen.runs = std::max(1, std::atoi(arg.c_str() + 7));
        } else if (arg.starts_with("--sizes=")) {
            chosen.sizes.clear();
            std::string list = arg.substr(8);
            for (size_t at = 0; at < list.size();) {
                const size_t comma = std::min(list.find(',', at), list.size());
                chosen.sizes.push_back(std::atoi(list.substr(at, comma - at).c_str()));
                at = comma + 1;
            }
        }
    }
    return chosen;
}

// Each run measures both sides, in turns, so that load from the rest of the
// machine falls on both; false once a side fails.
template <typename Run>
bool runInTurns(std::vector<Run>& runs, const std::function<bool(Run&)>& bare,
                const std::function<bool(Run&)>& screen) {
    for (size_t i = 0; i < runs.size(); ++i) {
        Run& run = runs[i];
        if (!(i % 2 == 0 ? bare(run) && screen(run) : screen(run) && bare(run))) {
            return false;
        }
    }
    return true;
}

// Runs both sides at one size once, which warms the connection, the fonts
// and the styles, then fills the runs in turns; false once a side fails, said
// on stderr after the size ("200 rows: a side did not read every row").
template <typename Run>
bool warmThenRunInTurns(std::vector<Run>& runs, int size, const char* failure,
                        const std::function<bool(Run&)>& bare,
                        const std::function<bool(Run&)>& screen) {
    Run warm;
    if (!bare(warm) || !screen(warm) || !runInTurns(runs, bare, screen)) {
        std::fprintf(stderr, "%d %s\n", size, failure);
        return false;
    }
    return true;
}

// What a search screen's run measures when its results are scrolled too:
// times and stalls in ms, heap and its peaks in MiB.
struct ScrolledSearchRun {
    double bare = 0;
    double bareHeap = 0;
    double barePeak = 0;
    double search = 0;
    double searchStall = 0;
    double scrollStall = 0;
    double scrollStep = 0;
    double heap = 0;
    double peak = 0;
};

// The two sides a run measures at one size.
template <typename Run>
struct Sides {
    std::function<bool(Run&)> bare;
    std::function<bool(Run&)> screen;
};

// The median over a size's runs of whichever measure it is given.
template <typename Run>
using Median = std::function<double(double Run::*)>;

// Measures each size chosen in its turn: sidesAt(size) readies the size and
// gives its sides, which run as warmThenRunInTurns runs them, and row(size,
// median) prints the size's row, flushed at once so that the sizes show as
// they come. False once a side fails.
template <typename Run>
bool eachSize(const Options& chosen, const char* failure,
              const std::function<Sides<Run>(int)>& sidesAt,
              const std::function<void(int, const Median<Run>&)>& row) {
    for (const int size : chosen.sizes) {
        const Sides<Run> sides = sidesAt(size);
        std::vector<Run> runs(size_t(chosen.runs));
        if (!warmThenRunInTurns(runs, size, failure, sides.bare, sides.screen)) {
            return false;
        }
        row(size, medians(runs));
        std::fflush(stdout);
    }
    return true;
}

// The same for sides that read and show a size against the test back office,
// whose replies serve(size) sets.
template <typename Run, typename Office>
bool eachSize(const Options& chosen, Office& office, QNetworkAccessManager& manager,
              const char* failure, bool (*bare)(Office&, QNetworkAccessManager&, int, Run&),
              bool (*screen)(Office&, int, Run&), const std::function<void(int)>& serve,
              const std::function<void(int, const Median<Run>&)>& row) {
    return eachSize<Run>(
        chosen, failure,
        [&](int size) {
            serve(size);
            return Sides<Run>{[&, size](Run& run) { return bare(office, manager, size, run); },
                              [&, size](Run& run) { return screen(office, size, run); }};
        },
        row);
}

struct Scrolled {
    // The longest a scroll step took to be drawn.
    double longestStep = 0;
    // Whether the list ended between its top and its end, as it should.
    bool between = false;
};

// Scrolls the screen's tallest area down by wheel notches, jumps to its end
// and comes back up half as many notches, drawing the window after each step.
inline Scrolled scrollThrough(QWidget* screen, QWidget* window, int notches) {
    QAbstractScrollArea* area = tallestScrollArea(screen);
    Scrolled scrolled;
    const auto step = [&](const std::function<void()>& move) {
        QElapsedTimer one;
        one.start();
        move();
        paintNow(window);
        scrolled.longestStep = std::max(scrolled.longestStep, elapsedMs(one));
    };
    for (int i = 0; i < notches; ++i) {
        step([area] { wheel(area, -1); });
    }
    QScrollBar* bar = area->verticalScrollBar();
    step([bar] { bar->setValue(bar->maximum()); });
    for (int i = 0; i < notches / 2; ++i) {
        step([area] { wheel(area, 1); });
    }
    scrolled.between = bar->value() > 0 && bar->value() < bar->maximum();
    return scrolled;
}

// What a run of a screen holds from its start: the heap then, the meter of
// the event loop's stalls, and the navigator the screen opens in, shown at a
// till's size.
class ScreenRun {
  public:
    ScreenRun() : m_heap(heapMiB()) {
        m_navigator.resize(1280, 800);
        m_navigator.show();
    }

    Navigator& navigator() { return m_navigator; }
    StallMeter& stall() { return m_stall; }
    // The heap taken since the run started.
    double heap() const { return heapMiB() - m_heap; }

    // Opens a screen as the run's first phase: paints the navigator as it
    // is, then pushes the screen build(navigator) makes and waits until it has
    // loaded. The run takes the time and the longest stall from the build to
    // the screen painted, and the heap's peak meanwhile when it keeps one.
    template <typename Run, typename Build>
    auto* open(Run& run, const Build& build) {
        paintNow(&m_navigator);
        decltype(build(m_navigator)) screen = nullptr;
        const Phase opened = firstPhase(
            [&] {
                screen = build(m_navigator);
                m_navigator.push(screen);
            },
            [&] { waitUntil(screen->state(), [&] { return !screen->state().loading(); }); });
        run.open = opened.ms;
        run.openStall = opened.stall;
        keepPeak(run, opened);
        return screen;
    }

    // Searches on the screen shown as the run's first phase: press() sets the
    // search off, and done() says when the state holds what it found. The
    // run takes the time and the longest stall from the press to the screen
    // painted, and the heap's peak meanwhile.
    template <typename Run>
    void search(Run& run, const ScreenState& state, const std::function<void()>& press,
                const std::function<bool()>& done) {
        const Phase searched = firstPhase(press, [&] { waitUntil(state, done); });
        run.search = searched.ms;
        run.searchStall = searched.stall;
        keepPeak(run, searched);
    }

    // Scrolls the screen as scrollThrough does, as the run's last phase: the
    // run takes the longest step and the longest stall while scrolling.
    // Whether the list ended between its top and its end.
    template <typename Run>
    bool scroll(QWidget* screen, int notches, Run& run) {
        const Scrolled scrolled = scrollThrough(screen, &m_navigator, notches);
        run.scrollStep = scrolled.longestStep;
        run.scrollStall = m_stall.stop();
        return scrolled.between;
    }

  private:
    struct Phase {
        double ms;
        double stall;
        double peak;
    };

    // Starts the stall meter and times act(), then wait() and the window
    // painted; the time, the longest stall, which starts the next phase, and
    // the heap's peak above what it held before act().
    Phase firstPhase(const std::function<void()>& act, const std::function<void()>& wait) {
        const heap::PeakMeter peak;
        m_stall.start();
        QElapsedTimer timer;
        timer.start();
        act();
        wait();
        paintNow(&m_navigator);
        const double ms = elapsedMs(timer);
        return {ms, m_stall.phase(), peak.above()};
    }

    template <typename Run>
    static void keepPeak(Run& run, const Phase& phase) {
        if constexpr (requires { run.peak; }) {
            run.peak = phase.peak;
        }
    }

    // Read before the meter and the navigator are made.
    const double m_heap;
    StallMeter m_stall;
    Navigator m_navigator;
};

// Windows drawn off screen unless the environment names a platform. Call
// before the application object.
inline void offscreenUnlessSet() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

// Memory freed by one side of a ratio stays with the process for the next:
// glibc would otherwise hand large blocks back to the system and fault them
// in again, charging whichever side allocates after the other.
inline void keepFreedMemory() {
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    // The largest glibc takes: blocks of a few megabytes stay in the heap.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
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

// The application the screens run in: drawn off screen unless the
// environment names a platform, in the sales theme and Portuguese formats.
inline std::unique_ptr<QApplication> screenApplication(int& argc, char** argv) {
    offscreenUnlessSet();
    auto app = std::make_unique<QApplication>(argc, argv);
    quietOffscreenNotes();
    PosTheme::apply(*app);
    FrameLocale::set(PosLocaleCatalog::ptPt().locale());
    return app;
}

// Whether the test back office listens; says on stderr when it does not.
inline bool started(bool listening) {
    if (!listening) {
        std::fprintf(stderr, "the test back office did not start\n");
    }
    return listening;
}

// Starts the test back office's server, or says on stderr that it did not.
inline bool started(SignedInBackOffice& office) {
    return started(office.server().start());
}

// How the runs stand to a budget: none when the size it holds at was not run.
inline const char* verdict(const std::optional<bool>& within) {
    return !within ? "not measured" : *within ? "within" : "over budget";
}

// The exit status of a benchmark: it fails only over budget.
inline int exitStatus(const std::optional<bool>& within) {
    return within.value_or(true) ? 0 : 1;
}

// The budgets of a screen that shows what the server sends, against the bare
// replay in the same run: at a shop's size the screen within 3 times the bare
// time, at ten times that size within 2; at either no stall of the event loop
// over 50 ms and, for a search, its peak heap within 1.5 times the bare
// read's. Sizes of neither pass by unjudged.
class Budgets {
  public:
    static constexpr double kShopRatio = 3;
    static constexpr double kTenTimesRatio = 2;
    static constexpr double kStallMs = 50;
    static constexpr double kPeakRatio = 1.5;

    explicit Budgets(int shopSize) : m_shop(shopSize) {}

    int shop() const { return m_shop; }
    int tenTimes() const { return 10 * m_shop; }

    // Judges a size's medians: its ratio, its longest stall and, for a
    // search, its peak against the bare read's.
    void check(int size, double ratio, double stall,
               std::optional<double> peakRatio = std::nullopt) {
        if (size != m_shop && size != tenTimes()) {
            return;
        }
        m_measured = true;
        const double most = size == m_shop ? kShopRatio : kTenTimesRatio;
        over(size, "ratio", ratio, most);
        over(size, "stall", stall, kStallMs);
        if (peakRatio) {
            over(size, "peak ratio", *peakRatio, kPeakRatio);
        }
    }

    // Prints the budgets and what went over them; the exit status, which
    // fails only over budget.
    int conclude(const char* unit) const {
        std::printf(
            "budgets at %d and %d %s: ratio at most %.0f and %.0f, stalls at most %.0f ms, a "
            "search's peak at most %.1f times bare: %s\n",
            m_shop, tenTimes(), unit, kShopRatio, kTenTimesRatio, kStallMs, kPeakRatio,
            !m_measured      ? "not measured"
            : m_over.empty() ? "within"
                             : "over budget");
        for (const std::string& what : m_over) {
            std::printf("  %s\n", what.c_str());
        }
        return m_over.empty() ? 0 : 1;
    }

  private:
    void over(int size, const char* what, double value, double most) {
        if (value > most) {
            char line[128];
            std::snprintf(line, sizeof line, "%d: %s %.2f, at most %.2f", size, what, value, most);
            m_over.emplace_back(line);
        }
    }

    int m_shop;
    bool m_measured = false;
    std::vector<std::string> m_over;
};

}  // namespace bench
