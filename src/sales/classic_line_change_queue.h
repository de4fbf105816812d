#pragma once

#include "foundation/turn_queue.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

// The serial queue of a workspace's line changes: each change is sent after
// the one queued before it has finished, in the order they were queued, one
// request at a time. The queue lives as long as a change is in it, also
// after the workspace that filled it is gone, so that every change still
// reaches the server in order.
class ClassicLineChangeQueue : public QObject,
                               public std::enable_shared_from_this<ClassicLineChangeQueue> {
    Q_OBJECT

  public:
    // Sends one change and shows its outcome; it must not throw.
    using Send = std::function<QCoro::Task<>()>;

    static std::shared_ptr<ClassicLineChangeQueue> create();

    // Changes queued and not yet finished.
    int pending() const { return m_pending; }
    void enqueue(Send send);
    // Completes once every change queued before the call has finished.
    QCoro::Task<> tail();

  signals:
    void pendingChanged(int pending);

  private:
    ClassicLineChangeQueue() = default;

    TurnQueue m_turns;
    int m_pending = 0;
};
