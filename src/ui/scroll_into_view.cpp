#include "ui/scroll_into_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>

void ScrollIntoView::reveal(QWidget* widget, int margin) {
    if (!widget || !widget->isVisible()) {
        return;
    }
    if (QScrollArea* area = settle(widget)) {
        area->ensureWidgetVisible(widget, margin, margin);
    }
}

QScrollArea* ScrollIntoView::settle(QWidget* widget) {
    QScrollArea* area = nullptr;
    QList<QWidget*> holders;
    for (QWidget* holder = widget; holder; holder = holder->parentWidget()) {
        holders.append(holder);
        QWidget* viewport = holder->parentWidget();
        area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
        if (area && area->widget() == holder) {
            break;
        }
        area = nullptr;
    }
    if (!area) {
        return nullptr;
    }
    // Inner layouts first: each passes its new size up to the one around it,
    // which places it; the area then sizes its content to what it now needs.
    for (QWidget* holder : holders) {
        if (QLayout* layout = holder->layout()) {
            layout->activate();
        }
    }
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(area, &request);
    return area;
}
