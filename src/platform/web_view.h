#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

// A widget that shows one page handed to it as data: no address bar, no
// history, nothing the user can steer it to beyond what its rules allow.
class WebView : public QWidget {
    Q_OBJECT

  public:
    using QWidget::QWidget;

    // Replaces the page with this document.
    virtual void loadData(const QByteArray& data, const QString& mimeType,
                          const QString& encoding) = 0;
};
