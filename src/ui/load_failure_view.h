#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// What a page shows when its load failed: the error mark, the failure's text
// and a retry button. Its parts are named "<name>Error", "<name>ErrorText" and
// "<name>Retry".
class LoadFailureView : public QWidget {
  public:
    LoadFailureView(const QString& name, QWidget* parent = nullptr);

    QLabel* text() const { return m_text; }
    QPushButton* retry() const { return m_retry; }

  private:
    QLabel* m_text;
    QPushButton* m_retry;
};
