#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// A search that runs as the user types: each keystroke waits out a pause
// before its search runs, and a later keystroke starts the pause again. Of
// the searches that overlap, the newest wins: a reply that comes back after a
// later search began, or after a later keystroke, is stale, whatever order
// the replies arrive in; but a search of the same text as the newest, with
// nothing typed between, leaves it standing, as its reply says the same. The
// owner runs each search and asks, when its reply is in, whether it may
// still show it.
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
    // A search of text begins: its number, the newest from now on. When the
    // newest search was of the same text and nothing was typed or cancelled
    // since, it is that search's number, so that neither makes the other
    // stale: the first reply to come is shown, and the other after it.
    int begin(const QString& text);
    // Whether the search of that number may show its reply: nothing began,
    // and nothing was typed or cancelled, since it did.
    bool isNewest(int search) const { return search == m_newest; }

  private:
    QCoro::Task<> pauseThenSearch(QString text, int pause);

    std::chrono::milliseconds m_pause;
    Search m_search;
    int m_latestPause = 0;
    int m_newest = 0;
    // The text of the newest search, while nothing has been typed or cancelled since it began.
    std::optional<QString> m_newestText;
};
