#pragma once

#include "ui/navigator_dialog.h"
#include "ui/navigator_page.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStackedLayout>
#include <QWidget>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class NotificationBar;

// The page stack of the application window: named routes, pages pushed and
// awaited for their result, modal dialogs awaited without a nested event loop,
// and one notification bar. A page that leaves the stack without a result
// (removed under a new page, or replaced) hands its caller an empty QVariant;
// the typed forms push<T>() and showDialog<T>() yield nothing then, and also
// for a result of another type.
class Navigator : public QWidget {
    Q_OBJECT

  public:
    // Builds a page straight into the navigator: a page built without a parent
    // and moved in afterwards has every widget of it restyled and laid out again.
    using PageFactory = std::function<NavigatorPage*(QWidget* parent)>;

    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator that shows widget, found through its parents.
    static Navigator* of(const QWidget* widget);

    void registerRoute(const QString& name, PageFactory factory);
    // A route whose pages are built without a parent.
    void registerRoute(const QString& name, std::function<NavigatorPage*()> factory);
    bool hasRoute(const QString& name) const { return m_routes.contains(name); }

    QCoro::Task<QVariant> push(NavigatorPage* page);
    template <typename T>
    QCoro::Task<std::optional<T>> push(NavigatorPage* page) {
        return typed<T>(push(page));
    }
    QCoro::Task<QVariant> pushNamed(const QString& route);
    template <typename T>
    QCoro::Task<std::optional<T>> pushNamed(const QString& route) {
        return typed<T>(pushNamed(route));
    }
    // Puts page in place of the top page, which leaves with no result.
    void replace(NavigatorPage* page);
    // Pushes page and removes every page below it.
    void pushAndRemoveAll(NavigatorPage* page);
    void pushNamedAndRemoveAll(const QString& route);
    // Takes the top page off with a result; the last page stays.
    bool pop(const QVariant& result = {});
    // Takes a given page off the stack, wherever it is.
    void remove(NavigatorPage* page, const QVariant& result = {});

    int depth() const { return int(m_entries.size()); }
    NavigatorPage* currentPage() const;
    QList<NavigatorPage*> pages() const;
    // The route a page was opened by, or empty for a page pushed directly.
    QString routeOf(const NavigatorPage* page) const;

    // Shows dialog over the current page and waits for its answer. The Escape
    // key (a device's back key) presses the dialog's cancel button; with
    // dismissible, a tap outside the card, or the key on a dialog without a
    // cancel button, closes it with no answer; the tap goes no further. A page
    // pushed while the dialog is open covers it; the dialog is back once the
    // page it was opened over is on top again.
    QCoro::Task<QVariant> showDialog(NavigatorDialog* dialog, bool dismissible = true);
    template <typename T>
    QCoro::Task<std::optional<T>> showDialog(NavigatorDialog* dialog, bool dismissible = true) {
        return typed<T>(showDialog(dialog, dismissible));
    }
    void closeDialog(NavigatorDialog* dialog, const QVariant& result = {});
    // The top dialog of the current page, if any.
    NavigatorDialog* currentDialog() const;
    int dialogCount() const { return int(m_dialogs.size()); }

    void showNotification(const QString& text);
    // Every open page redraws its texts.
    void retranslatePages();
    NotificationBar* notificationBar() const { return m_notificationBar; }

  signals:
    void pagesChanged();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Outcome {
        bool done = false;
        QVariant result;
        std::coroutine_handle<> waiter;
    };
    struct OutcomeAwaiter;
    struct PageEntry {
        QPointer<NavigatorPage> page;
        QString route;
        std::shared_ptr<Outcome> outcome;
        // Where the focus was when a page or dialog covered this one.
        QPointer<QWidget> focus;
    };
    struct DialogEntry {
        QPointer<NavigatorDialog> dialog;
        QWidget* barrier;
        // The page the dialog was opened over: it shows only while that page is on top.
        QPointer<NavigatorPage> over;
        bool dismissible;
        std::shared_ptr<Outcome> outcome;
        // Where the focus was when the dialog opened.
        QPointer<QWidget> focus;
    };

    std::shared_ptr<Outcome> addPage(NavigatorPage* page, const QString& route);
    NavigatorPage* build(const QString& route);
    void takeOff(qsizetype index, const QVariant& result);
    static QCoro::Task<QVariant> awaitOutcome(std::shared_ptr<Outcome> outcome);
    template <typename T>
    static QCoro::Task<std::optional<T>> typed(QCoro::Task<QVariant> waiting) {
        const QVariant result = co_await std::move(waiting);
        if (result.metaType() != QMetaType::fromType<T>()) {
            co_return std::nullopt;
        }
        co_return result.value<T>();
    }
    void complete(const std::shared_ptr<Outcome>& outcome, const QVariant& result);
    // Resumes the waiters of what complete() finished.
    void resumeCompleted();
    // Without a result, resuming its waiter at once.
    static void completeNow(const std::shared_ptr<Outcome>& outcome);
    // The Escape key: the top dialog's cancel, else the current page's back.
    void goBack();
    // The focus back on what is on top again: into the field of the page (or
    // of the dialog under it) that had it, else at least into the page.
    void restoreFocus(QWidget* remembered);
    void placeDialog(const DialogEntry& entry);
    void showDialogsOfCurrentPage();
    bool covered(const DialogEntry& entry) const;

    QStackedLayout* m_stack;
    QHash<QString, PageFactory> m_routes;
    QList<PageEntry> m_entries;
    QList<DialogEntry> m_dialogs;
    NotificationBar* m_notificationBar;
    std::vector<std::shared_ptr<Outcome>> m_resuming;
    bool m_closing = false;
};
