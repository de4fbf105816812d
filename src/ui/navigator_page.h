#pragma once

#include <QVariant>
#include <QWidget>

class Navigator;

// A screen on the navigator's stack. finish() takes it off the stack and hands
// the result to whoever pushed it.
class NavigatorPage : public QWidget {
    Q_OBJECT

  public:
    explicit NavigatorPage(QWidget* parent = nullptr);

    // The navigator that shows this page, or nullptr while it is not on a stack.
    Navigator* navigator() const { return m_navigator; }
    void finish(const QVariant& result = {});

  private:
    friend class Navigator;
    Navigator* m_navigator = nullptr;
};
