#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

// A search that runs as the user types: each keystroke waits out a pause
// before its search runs, and a later keystroke starts the pause again. Of
// the searches that overlap, the newest wins: a reply that comes back after a
// later search began, or after a later keystroke, is stale, whatever order
// the replies arrive in. The owner runs each search and asks, when its reply
// is in, whether it may still show it.
class TypedSearch : public QObject {
    Q_OBJECT

  public:
    using Search = std::function<QCoro::Task<>(QString text)>;

    TypedSearch(std::chrono::milliseconds pause, Search search, QObject* parent = nullptr);

    // A keystroke: the search of text runs once the pause has passed with no
    // other keystroke and no cancel(); a search already running is stale.
    void edit(const QString& text);
    // The pause under way, if any, ends without its search.
    void cancelPause();
    // No search of what was typed runs, and no search running is shown.
    void cancel();

    // A search begins: its number, the newest from now on.
    int begin();
    // Whether the search of that number may show its reply: nothing began,
    // and nothing was typed or cancelled, since it did.
    bool isNewest(int search) const { return search == m_newest; }

  private:
    QCoro::Task<> pauseThenSearch(QString text, int pause);

    std::chrono::milliseconds m_pause;
    Search m_search;
    int m_latestPause = 0;
    int m_newest = 0;
};
