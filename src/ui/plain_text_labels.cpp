/*
 * Filters events for the whole application and switches a label from automatic to plain text when
 * it is polished; a format chosen before then is kept, and the event still goes on.
 */
#include "ui/plain_text_labels.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

void PlainTextLabels::install() {
    static PlainTextLabels* watcher = nullptr;
    if (!watcher) {
        watcher = new PlainTextLabels(qApp);
        qApp->installEventFilter(watcher);
    }
}

bool PlainTextLabels::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Polish) {
        auto* label = qobject_cast<QLabel*>(watched);
        if (label && label->textFormat() == Qt::AutoText) {
            label->setTextFormat(Qt::PlainText);
        }
    }
    return QObject::eventFilter(watched, event);
}
