/*
 * Holds a search back until typing pauses and numbers the searches so that stale replies can be
 * told apart. m_latestPause decides whether a waiting pause may still start its search, m_newest
 * whether a reply may still be shown. edit() and cancel() advance both, cancelPause() only the
 * first, and begin() touches only the second.
 */
#include "ui/typed_search.h"

#include "foundation/clock.h"
#include "foundation/edge_runner.h"
#include "ui/alive_guard.h"

TypedSearch::TypedSearch(std::chrono::milliseconds pause, Search search, QObject* parent)
    : QObject(parent), m_pause(pause), m_search(std::move(search)) {}

void TypedSearch::edit(const QString& text) {
    ++m_newest;
    m_newestText.reset();
    EdgeRunner::start(pauseThenSearch(text, ++m_latestPause), {});
}

void TypedSearch::cancelPause() {
    ++m_latestPause;
}

void TypedSearch::cancel() {
    ++m_latestPause;
    ++m_newest;
    m_newestText.reset();
}

int TypedSearch::begin() {
    m_newestText.reset();
    return ++m_newest;
}

int TypedSearch::begin(const QString& text) {
    if (m_newestText == text) {
        return m_newest;
    }
    m_newestText = text;
    return ++m_newest;
}

QCoro::Task<> TypedSearch::pauseThenSearch(QString text, int pause) {
    const AliveGuard alive(this);
    QCoro::Task<> waiting = delay(m_pause);
    co_await waiting;
    // alive is tested first because m_latestPause may not be read once the object is gone. After
    // "a" and then "ab", pause 1 finds 2 here and ends.
    if (!alive || pause != m_latestPause) {
        co_return;
    }
    QCoro::Task<> search = m_search(std::move(text));
    co_await search;
}
