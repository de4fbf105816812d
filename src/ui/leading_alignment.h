#pragma once

#include <QObject>

// Lays plain labels and fields out from the interface's side: the toolkit
// aligns their text by the text's own direction, so a Portuguese caption in a
// right-to-left interface would stay on the left while its control mirrors.
// Watches every widget of the application; an explicit centre or right
// alignment is left as set.
class LeadingAlignment : public QObject {
    Q_OBJECT

  public:
    // Installs the one watcher on the application; once is enough.
    static void install();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using QObject::QObject;
};
