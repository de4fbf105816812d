#include "foundation/pos_exception.h"
#include "support/backstop.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <stdexcept>

// The program fails on purpose: CTest reads its output for the failure of each
// wait named in its test function, and for the functions after them passing.
namespace {

QCoro::Task<int> throwsOnTheNextTurn() {
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
    throw StateError(QStringLiteral("Mesa já fechada"));
}

QCoro::Task<> throwsAtOnce() {
    throw std::runtime_error("not a system error");
    co_return;
}

// Ends when the timer runs out: it stands for a reply that does not come.
QCoro::Task<int> endsWith(QTimer& timer) {
    co_await timer;
    co_return 1;
}

QCoro::Task<int> answers() {
    co_return 42;
}

}  // namespace

class TstTaskWaits : public QObject {
    Q_OBJECT

  private slots:
    void aTaskThatThrowsFailsTheWaitingTest() { QCOMPARE(POS_AWAIT(throwsOnTheNextTurn()), 0); }

    void anyExceptionFailsTheWaitingTest() { POS_AWAIT(throwsAtOnce()); }

    void aTaskThatNeverEndsFailsWithinTheBackstop() {
        QTimer late;
        late.setSingleShot(true);
        late.start(std::chrono::hours(1));
        POS_AWAIT(endsWith(late));
        // Let it end after all, so that it leaks nothing.
        late.start(0);
        runQueuedEvents();
    }

    void theNextTestStillRuns() { QCOMPARE(POS_AWAIT(answers()), 42); }
};

QTEST_GUILESS_MAIN(TstTaskWaits)

#include "tst_task_waits.moc"
