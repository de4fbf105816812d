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

    // The navigator that shows this page (also when it is shown inside another
    // page), or nullptr while it is not in a window's stack.
    Navigator* navigator() const;
    void finish(const QVariant& result = {});

    // Redraws the page's texts after the interface language changed.
    virtual void retranslate() {}

  private:
    friend class Navigator;
    Navigator* m_navigator = nullptr;
};
