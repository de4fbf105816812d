#pragma once

#include <QObject>

// Every label shows its text as the characters written. Left to itself a
// label draws any text that looks like markup as markup: a supplier named
// "<b>Silva</b>" in bold, a customer named "<img src=file:///...>" as a
// picture read from the device. Text from the server and from the user is
// never markup, so a label that has not chosen a format is made plain before
// it is first shown; the few whose markup the application writes itself and
// means set Qt::RichText on their own. Tooltips are labels too. Watches every
// widget of the application.
class PlainTextLabels : public QObject {
    Q_OBJECT

  public:
    // Installs the one watcher on the application; once is enough.
    static void install();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using QObject::QObject;
};
