/*
 * Keeps a stack of pages and a list of dialogs, and lets coroutines wait for what each gives back.
 * Opening one adds an entry with a shared Outcome, on which the returned task suspends; closing it
 * takes the entry off, marks the Outcome done and queues the waiter for the event loop. Which
 * dialogs show is derived from the page on top, so the lists must be up to date before
 * currentDialog() or showDialogsOfCurrentPage() is called. Entries also remember the focus, to be
 * restored when whatever covered them leaves.
 */
#include "ui/navigator.h"

#include "ui/notification_bar.h"
#include "ui/pos_theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace {

QWidget* focusWithin(const QWidget* holder) {
    QWidget* focused = QApplication::focusWidget();
    return holder && focused && holder->isAncestorOf(focused) ? focused : nullptr;
}

}  // namespace

// Connects a coroutine to an Outcome. One already done does not suspend at all; otherwise the
// handle is stored for complete() or completeNow() to resume. There is room for one waiter per
// Outcome, and the shared pointer keeps the result alive after the entry is gone.
struct Navigator::OutcomeAwaiter {
    std::shared_ptr<Outcome> outcome;

    bool await_ready() const noexcept { return outcome->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { outcome->waiter = handle; }
    QVariant await_resume() const { return outcome->result; }
};

Navigator::Navigator(QWidget* parent)
    : QWidget(parent),
      m_stack(new QStackedLayout(this)),
      m_notificationBar(new NotificationBar(this)) {
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setStackingMode(QStackedLayout::StackOne);
}

Navigator::~Navigator() {
    // Whoever still waits for a page or dialog learns now that it left without
    // a result: a wait left open would hold its coroutines forever, and no event
    // loop may run again to resume it later. What they try to open meanwhile
    // is not shown.
    m_closing = true;
    // These already have their results, but the timer that would resume them is bound to this
    // object and will not fire any more.
    resumeCompleted();
    // The lists are emptied before anyone is resumed, because a resumed coroutine may call back
    // into the navigator and must not change a list being walked.
    const QList<DialogEntry> dialogs = std::exchange(m_dialogs, {});
    const QList<PageEntry> entries = std::exchange(m_entries, {});
    for (const DialogEntry& entry : dialogs) {
        if (entry.dialog) {
            entry.dialog->m_navigator = nullptr;
        }
        completeNow(entry.outcome);
    }
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        if (entry->page) {
            entry->page->m_navigator = nullptr;
        }
        completeNow(entry->outcome);
    }
}

Navigator* Navigator::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // A page knows its navigator while it is on the stack; other widgets are traced up to the
        // navigator among their parents.
        if (auto* page = qobject_cast<const NavigatorPage*>(w); page && page->m_navigator) {
            return page->m_navigator;
        }
        if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(w))) {
            return navigator;
        }
    }
    return nullptr;
}

void Navigator::registerRoute(const QString& name, PageFactory factory) {
    // A second registration under the same name replaces the first.
    m_routes.insert(name, std::move(factory));
}

void Navigator::registerRoute(const QString& name, std::function<NavigatorPage*()> factory) {
    // The parent is ignored here; the page becomes a child of the navigator when addPage() puts it
    // into the stack layout.
    registerRoute(name, [factory = std::move(factory)](QWidget*) { return factory(); });
}

NavigatorPage* Navigator::build(const QString& route) {
    const auto it = m_routes.constFind(route);
    if (it == m_routes.cend()) {
        qWarning("navigator: no route %s", qPrintable(route));
        return nullptr;
    }
    return (*it)(this);
}

std::shared_ptr<Navigator::Outcome> Navigator::addPage(NavigatorPage* page, const QString& route) {
    if (m_closing) {
        page->deleteLater();
        // An Outcome that is already done lets the caller's co_await go on at once with an empty
        // result.
        return std::make_shared<Outcome>(Outcome{true, {}, {}});
    }
    auto outcome = std::make_shared<Outcome>();
    if (!m_entries.isEmpty()) {
        // Read before the new page is shown: hiding the old page takes the focus away from its
        // field.
        m_entries.last().focus = focusWithin(m_entries.last().page);
    }
    page->m_navigator = this;
    m_entries.append({page, route, outcome, {}});
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    page->setFocus();
    // Needs the new entry in the list already, since covered() compares with the page on top. It
    // may raise barriers, so the notification bar is raised after it.
    showDialogsOfCurrentPage();
    m_notificationBar->raise();
    emit pagesChanged();
    return outcome;
}

// The Outcome is taken by value because the coroutine outlives this call and a reference would
// dangle.
QCoro::Task<QVariant> Navigator::awaitOutcome(std::shared_ptr<Outcome> outcome) {
    // Named, not a braced temporary: GCC 12 destroys such a temporary twice.
    OutcomeAwaiter awaiter{std::move(outcome)};
    co_return co_await awaiter;
}

void Navigator::complete(const std::shared_ptr<Outcome>& outcome, const QVariant& result) {
    // The first completion wins; a later one cannot overwrite the result.
    if (outcome->done) {
        return;
    }
    outcome->done = true;
    outcome->result = result;
    // With no waiter the result simply stays in the Outcome, and a later co_await finds it done.
    if (outcome->waiter) {
        // Resume from the event loop, never from inside the call that removed
        // the page; a navigator that goes first resumes it on its way out.
        m_resuming.push_back(outcome);
        QTimer::singleShot(0, this, [this] { resumeCompleted(); });
    }
}

void Navigator::resumeCompleted() {
    // The list is swapped out first, as a resumed coroutine may complete further outcomes and
    // append to it. When several timers are pending, the first one resumes everything and the
    // others find the list empty.
    for (const std::shared_ptr<Outcome>& outcome : std::exchange(m_resuming, {})) {
        if (const auto waiter = std::exchange(outcome->waiter, {})) {
            waiter.resume();
        }
    }
}

// The result stays an empty QVariant. The handle is cleared before resuming, so that it cannot be
// resumed twice.
void Navigator::completeNow(const std::shared_ptr<Outcome>& outcome) {
    if (outcome->done) {
        return;
    }
    outcome->done = true;
    if (const auto waiter = std::exchange(outcome->waiter, {})) {
        waiter.resume();
    }
}

QCoro::Task<QVariant> Navigator::push(NavigatorPage* page) {
    // addPage() runs before the task is made, so the page is on the stack whether or not the
    // caller awaits it.
    return awaitOutcome(addPage(page, {}));
}

QCoro::Task<QVariant> Navigator::pushNamed(const QString& route) {
    NavigatorPage* page = build(route);
    if (!page) {
        // An unknown route answers like a page closed without a result, so the caller is not left
        // waiting.
        return awaitOutcome(std::make_shared<Outcome>(Outcome{true, {}, {}}));
    }
    return awaitOutcome(addPage(page, route));
}

// Shared by every way a page leaves. It neither emits pagesChanged() nor restores the focus; the
// callers do what applies to them.
void Navigator::takeOff(qsizetype index, const QVariant& result) {
    const PageEntry entry = m_entries.takeAt(index);
    if (entry.page) {
        entry.page->m_navigator = nullptr;
        m_stack->removeWidget(entry.page);
        entry.page->hide();
        // Deleted later because the call may come from a handler of the page itself, such as its
        // own close button.
        entry.page->deleteLater();
    }
    showDialogsOfCurrentPage();
    complete(entry.outcome, result);
}

void Navigator::replace(NavigatorPage* page) {
    // The index is taken before the push: the old page keeps it while the new one lands above. On
    // an empty stack it is -1 and nothing is removed.
    const qsizetype top = m_entries.size() - 1;
    addPage(page, {});
    if (top >= 0) {
        takeOff(top, {});
    }
    emit pagesChanged();
}

void Navigator::pushAndRemoveAll(NavigatorPage* page) {
    const qsizetype below = m_entries.size();
    addPage(page, {});
    // Counting down keeps the remaining indices valid: with three old pages the new one is at 3,
    // and 2, 1 and 0 are taken off in turn.
    for (qsizetype i = below - 1; i >= 0; --i) {
        takeOff(i, {});
    }
    emit pagesChanged();
}

void Navigator::pushNamedAndRemoveAll(const QString& route) {
    // The page is built first, so an unknown route leaves the stack as it was.
    if (NavigatorPage* page = build(route)) {
        const qsizetype below = m_entries.size();
        addPage(page, route);
        for (qsizetype i = below - 1; i >= 0; --i) {
            takeOff(i, {});
        }
        emit pagesChanged();
    }
}

bool Navigator::pop(const QVariant& result) {
    if (m_entries.size() <= 1) {
        return false;
    }
    remove(m_entries.last().page, result);
    return true;
}

void Navigator::remove(NavigatorPage* page, const QVariant& result) {
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).page == page) {
            // Noted before the entry goes. Removing a page from below the top changes nothing the
            // user sees, so the focus then stays put.
            const bool top = i == m_entries.size() - 1;
            takeOff(i, result);
            if (!m_entries.isEmpty()) {
                m_stack->setCurrentWidget(m_entries.last().page);
                if (top && !currentDialog()) {
                    restoreFocus(m_entries.last().focus);
                }
            }
            emit pagesChanged();
            return;
        }
    }
}

NavigatorPage* Navigator::currentPage() const {
    return m_entries.isEmpty() ? nullptr : m_entries.last().page.data();
}

QList<NavigatorPage*> Navigator::pages() const {
    QList<NavigatorPage*> result;
    for (const auto& entry : m_entries) {
        // Can be null for a page that was deleted while still on the stack.
        result.append(entry.page);
    }
    return result;
}

QString Navigator::routeOf(const NavigatorPage* page) const {
    for (const auto& entry : m_entries) {
        if (entry.page == page) {
            return entry.route;
        }
    }
    return {};
}

QCoro::Task<QVariant> Navigator::showDialog(NavigatorDialog* dialog, bool dismissible) {
    if (m_closing) {
        dialog->deleteLater();
        return awaitOutcome(std::make_shared<Outcome>(Outcome{true, {}, {}}));
    }
    auto* barrier = new QWidget(this);
    barrier->setObjectName(QStringLiteral("dialogBarrier"));
    barrier->setAttribute(Qt::WA_StyledBackground);
    barrier->setStyleSheet(
        PosTheme::styleSheet(QStringLiteral("#dialogBarrier { background: @scrim; }")));
    barrier->installEventFilter(this);
    // As a child of the barrier, the dialog is hidden, raised and deleted together with it.
    dialog->setParent(barrier);
    dialog->m_navigator = this;
    auto outcome = std::make_shared<Outcome>();
    // Read before the dialog takes the focus: from the dialog it will cover, or else from the
    // page.
    QWidget* focus = focusWithin(currentDialog());
    if (!focus) {
        focus = focusWithin(currentPage());
    }
    m_dialogs.append({dialog, barrier, currentPage(), dismissible, outcome, focus});
    placeDialog(m_dialogs.last());
    barrier->show();
    barrier->raise();
    dialog->show();
    dialog->setFocus();
    return awaitOutcome(outcome);
}

void Navigator::closeDialog(NavigatorDialog* dialog, const QVariant& result) {
    for (qsizetype i = 0; i < m_dialogs.size(); ++i) {
        if (m_dialogs.at(i).dialog == dialog) {
            // A dialog closed while another page covers it must not pull the focus away from that
            // page.
            const bool shown = !covered(m_dialogs.at(i));
            const DialogEntry entry = m_dialogs.takeAt(i);
            dialog->m_navigator = nullptr;
            entry.barrier->hide();
            entry.barrier->deleteLater();
            if (shown) {
                restoreFocus(entry.focus);
            }
            complete(entry.outcome, result);
            return;
        }
    }
}

bool Navigator::covered(const DialogEntry& entry) const {
    // A dialog whose page has left the stack stays over whatever took its place.
    return entry.over && entry.over != currentPage() && pages().contains(entry.over.data());
}

NavigatorDialog* Navigator::currentDialog() const {
    // Newest first, so of several dialogs over one page the last opened counts as the top one.
    for (auto it = m_dialogs.crbegin(); it != m_dialogs.crend(); ++it) {
        if (!covered(*it)) {
            return it->dialog.data();
        }
    }
    return nullptr;
}

void Navigator::showDialogsOfCurrentPage() {
    for (const DialogEntry& entry : m_dialogs) {
        const bool shown = !covered(entry);
        entry.barrier->setVisible(shown);
        if (shown) {
            // Raised from oldest to newest, which leaves the last opened on top.
            entry.barrier->raise();
        }
    }
    if (NavigatorDialog* dialog = currentDialog()) {
        dialog->setFocus();
    }
}

void Navigator::restoreFocus(QWidget* remembered) {
    QWidget* holder = currentDialog();
    if (!holder) {
        holder = currentPage();
    }
    if (!holder) {
        return;
    }
    // A field typed into before takes what is typed next; anything else was
    // only tapped, and the page may have put the focus where it wants it.
    const bool field = remembered && holder->isAncestorOf(remembered) && remembered->isVisible() &&
                       remembered->isEnabled() &&
                       remembered->testAttribute(Qt::WA_InputMethodEnabled);
    if (field) {
        remembered->setFocus(Qt::OtherFocusReason);
    } else if (QApplication::focusWidget() != holder && !focusWithin(holder)) {
        // Reached only when the focus is outside the holder; a widget inside it that already has
        // the focus keeps it.
        holder->setFocus(Qt::OtherFocusReason);
    }
}

void Navigator::showNotification(const QString& text) {
    m_notificationBar->showText(text);
}

void Navigator::placeDialog(const DialogEntry& entry) {
    entry.barrier->setGeometry(rect());
    if (entry.dialog) {
        // Leaves 16 pixels free on each side. In a window 800 wide a hint of 200 is widened to 360
        // and one of 500 is kept; in a window 320 wide the dialog gets 288.
        const QSize hint = entry.dialog->sizeHint().boundedTo(size() - QSize(32, 32));
        const QSize wanted(std::max(hint.width(), std::min(360, width() - 32)), hint.height());
        entry.dialog->resize(wanted);
        // The dialog may cap its own size: centre what it really took.
        const QSize placed = entry.dialog->size();
        entry.dialog->move((width() - placed.width()) / 2, (height() - placed.height()) / 2);
    }
}

void Navigator::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Barriers and the notification bar are in no layout, so they have to follow the window's size
    // by hand.
    for (const auto& entry : m_dialogs) {
        placeDialog(entry);
    }
    if (m_notificationBar->isVisible()) {
        m_notificationBar->place();
    }
}

void Navigator::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_Back) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A key held down goes back once, not through page after page.
    if (!event->isAutoRepeat()) {
        goBack();
    }
}

void Navigator::goBack() {
    // What the focused field leaves of the key comes here. The page under a
    // dialog never sees it: without this the card would stay after Escape, and
    // the next tap, meant for the page, would only close it.
    for (auto it = m_dialogs.crbegin(); it != m_dialogs.crend(); ++it) {
        if (covered(*it) || !it->dialog) {
            continue;
        }
        // Copied out of the entry because pressing the cancel button may close the dialog and
        // change the list under the iterator.
        const QPointer<NavigatorDialog> dialog = it->dialog;
        const bool dismissible = it->dismissible;
        if (!dialog->m_cancelButtons.press() && dismissible) {
            closeDialog(dialog, {});
        }
        // The topmost showing dialog uses up the key even when it has no cancel button and is not
        // dismissible; the page then does not go back.
        return;
    }
    if (NavigatorPage* page = currentPage()) {
        page->goBack();
    }
}

bool Navigator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && currentDialog()) {
        // currentDialog() was not null, so the list has a last entry.
        const DialogEntry& top = m_dialogs.last();
        if (watched == top.barrier && top.dismissible && !covered(top)) {
            closeDialog(top.dialog, {});
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Navigator::retranslatePages() {
    for (const auto& entry : m_entries) {
        // Pages under the top one are included, so they are already in the new language when
        // uncovered.
        if (entry.page) {
            entry.page->retranslate();
        }
    }
}
