#pragma once

#include <QFrame>
#include <QVariant>

class Navigator;

// The card of a modal dialog, shown by Navigator::showDialog over a dimmed page.
class NavigatorDialog : public QFrame {
    Q_OBJECT

  public:
    explicit NavigatorDialog(QWidget* parent = nullptr);

    void finish(const QVariant& result = {});

  private:
    friend class Navigator;
    Navigator* m_navigator = nullptr;
};
