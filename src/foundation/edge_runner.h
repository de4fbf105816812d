#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

// Starts the task of a user action without waiting for it. Whatever the task
// throws is caught here and its user text handed to onError; nothing ever
// reaches the event loop.
class EdgeRunner {
  public:
    using ErrorSink = std::function<void(const QString& userText)>;

    static void start(QCoro::Task<> task, ErrorSink onError);
    static void start(std::function<QCoro::Task<>()> action, ErrorSink onError);
};
