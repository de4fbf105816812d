#pragma once

#include <QObject>
#include <QPointer>

// Whether an object is still there: a coroutine takes one before its first
// co_await and tests it after each, before it touches the object again.
class AliveGuard {
  public:
    explicit AliveGuard(const QObject* object) : m_object(object) {}

    explicit operator bool() const { return !m_object.isNull(); }

  private:
    QPointer<const QObject> m_object;
};
