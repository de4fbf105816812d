// The search that runs as the user types, on a clock the test moves: the
// pause after each keystroke, and the newest search winning over the
// replies of earlier ones, whatever order they come back in.
#include "foundation/clock.h"
#include "support/manual_clock.h"
#include "ui/typed_search.h"

#include <QStringList>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kPause = 350ms;

// An owner of a typed search: each search waits for its reply as long as
// the reply time of its text says, and then shows it if it still may. An
// owner by text begins each search with its text.
struct Owner {
    QStringList ran;
    QStringList shown;
    QHash<QString, std::chrono::milliseconds> replyTime;
    bool byText = false;
    std::unique_ptr<TypedSearch> typing = std::make_unique<TypedSearch>(
        kPause, [this](QString text) { return search(std::move(text)); });

    QCoro::Task<> search(QString text) {
        const int search = byText ? typing->begin(text) : typing->begin();
        ran.append(text);
        QCoro::Task<> reply = delay(replyTime.value(text, 0ms));
        co_await reply;
        if (typing->isNewest(search)) {
            shown.append(text);
        }
    }
};

}  // namespace

class TstTypedSearch : public QObject {
    Q_OBJECT

  private slots:
    void theLastTextRunsOnceThePauseHasPassed() {
        ManualClock clock;
        ScopedClock scoped(clock);
        Owner owner;
        owner.typing->edit(u"c"_s);
        clock.advance(100ms);
        owner.typing->edit(u"ca"_s);
        clock.advance(kPause - 1ms);
        QCOMPARE(owner.ran, QStringList());
        clock.advance(1ms);
        QCOMPARE(owner.ran, QStringList{u"ca"_s});
        QCOMPARE(owner.shown, QStringList{u"ca"_s});
        clock.advance(kPause * 4);
        QCOMPARE(owner.ran, QStringList{u"ca"_s});
    }

    void aCancelledPauseRunsNothing_data() {
        QTest::addColumn<bool>("whole");
        QTest::newRow("the pause") << false;
        QTest::newRow("the whole search") << true;
    }
    void aCancelledPauseRunsNothing() {
        QFETCH(bool, whole);
        ManualClock clock;
        ScopedClock scoped(clock);
        Owner owner;
        owner.typing->edit(u"ca"_s);
        clock.advance(100ms);
        if (whole) {
            owner.typing->cancel();
        } else {
            owner.typing->cancelPause();
        }
        clock.advance(kPause * 4);
        QCOMPARE(owner.ran, QStringList());
        // A keystroke after it pauses again as before.
        owner.typing->edit(u"caf"_s);
        clock.advance(kPause);
        QCOMPARE(owner.ran, QStringList{u"caf"_s});
    }

    // "ca" is slow to come back, "cafe" quick: the later search is shown,
    // and the earlier reply, in last, is not.
    void theNewestSearchWins() {
        ManualClock clock;
        ScopedClock scoped(clock);
        Owner owner;
        owner.replyTime = {{u"ca"_s, 1000ms}, {u"cafe"_s, 50ms}};
        owner.typing->edit(u"ca"_s);
        clock.advance(kPause);
        QCOMPARE(owner.ran, QStringList{u"ca"_s});
        owner.typing->edit(u"cafe"_s);
        clock.advance(kPause + 50ms);
        QCOMPARE(owner.shown, QStringList{u"cafe"_s});
        clock.advance(1000ms);
        QCOMPARE(owner.ran, QStringList({u"ca"_s, u"cafe"_s}));
        QCOMPARE(owner.shown, QStringList{u"cafe"_s});
    }

    // A keystroke, a cancel or a search begun by hand each make a search
    // under way stale.
    void whatMakesASearchStale_data() {
        QTest::addColumn<QString>("then");
        QTest::newRow("a keystroke") << u"edit"_s;
        QTest::newRow("a cancel") << u"cancel"_s;
        QTest::newRow("another search") << u"begin"_s;
    }
    void whatMakesASearchStale() {
        QFETCH(QString, then);
        ManualClock clock;
        ScopedClock scoped(clock);
        Owner owner;
        owner.replyTime = {{u"ca"_s, 100ms}};
        QCoro::Task<> running = owner.search(u"ca"_s);
        if (then == u"edit") {
            owner.typing->edit(u"caf"_s);
        } else if (then == u"cancel") {
            owner.typing->cancel();
        } else {
            owner.typing->begin();
        }
        clock.advance(100ms);
        QVERIFY(running.isReady());
        QCOMPARE(owner.shown, QStringList());
        // The pause of the keystroke ends in a search of its own.
        clock.advance(kPause);
        QCOMPARE(owner.shown, then == u"edit" ? QStringList{u"caf"_s} : QStringList());
    }

    // A keystroke, then a search at once (Enter) before the pause ends in a
    // search of its own: of the same text, the first reply still shows when
    // it comes, and the pause's after it; of another text, or after another
    // keystroke, the first is stale.
    void aSearchOfTheSameTextLeavesTheFirstStanding_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("keystrokeAfter");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("the same text") << u"ca"_s << false << QStringList({u"ca"_s, u"ca"_s});
        QTest::newRow("another text") << u"cafe"_s << false << QStringList{u"cafe"_s};
        QTest::newRow("a keystroke after it") << u"ca"_s << true << QStringList{u"ca"_s};
    }
    void aSearchOfTheSameTextLeavesTheFirstStanding() {
        QFETCH(QString, typed);
        QFETCH(bool, keystrokeAfter);
        QFETCH(QStringList, shown);
        ManualClock clock;
        ScopedClock scoped(clock);
        Owner owner;
        owner.byText = true;
        owner.replyTime = {{u"ca"_s, 1000ms}, {u"cafe"_s, 1000ms}};
        owner.typing->edit(typed);
        clock.advance(100ms);
        QCoro::Task<> first = owner.search(u"ca"_s);
        if (keystrokeAfter) {
            clock.advance(50ms);
            owner.typing->edit(typed);
        }
        clock.advance(kPause);
        QCOMPARE(owner.ran, QStringList({u"ca"_s, typed}));
        clock.advance(1000ms);
        QVERIFY(first.isReady());
        clock.advance(1000ms);
        QCOMPARE(owner.shown, shown);
    }

    void aPauseOutlivesNoOwner() {
        ManualClock clock;
        ScopedClock scoped(clock);
        Owner owner;
        owner.typing->edit(u"ca"_s);
        owner.typing.reset();
        clock.advance(kPause * 2);
        QCOMPARE(owner.ran, QStringList());
    }
};

QTEST_GUILESS_MAIN(TstTypedSearch)
#include "tst_typed_search.moc"
