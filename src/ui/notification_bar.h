#pragma once

#include <QLabel>
#include <QTimer>

// A floating bar near the bottom of the window holding one text. A new text
// replaces the one shown; each stays for a few seconds.
class NotificationBar : public QLabel {
    Q_OBJECT

  public:
    explicit NotificationBar(QWidget* parent);

    void showText(const QString& text);
    void place();

  private:
    QTimer m_hideTimer;
};
