#include "ui/leading_alignment.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include <optional>

namespace {

// Set on a widget whose alignment follows the interface's side.
constexpr char kLeading[] = "posLeadingAligned";

// The alignment to give: the leading side of the widget's direction, made
// absolute so that the text's own direction no longer decides it. None for an
// alignment chosen on purpose (centre, right, or already absolute by hand).
std::optional<Qt::Alignment> leadingAlignment(const QWidget& widget, Qt::Alignment current) {
    const Qt::Alignment horizontal = current & Qt::AlignHorizontal_Mask;
    const bool byDefault = horizontal == Qt::AlignLeft;
    // Still as this watcher set it: not changed since by the widget's owner.
    const bool ours =
        widget.property(kLeading).toBool() && (horizontal == (Qt::AlignLeft | Qt::AlignAbsolute) ||
                                               horizontal == (Qt::AlignRight | Qt::AlignAbsolute));
    if (!byDefault && !ours) {
        return std::nullopt;
    }
    const Qt::Alignment side = widget.isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
    return (current & ~Qt::AlignHorizontal_Mask) | side | Qt::AlignAbsolute;
}

template <typename W>
void follow(W& widget) {
    if (const std::optional<Qt::Alignment> wanted = leadingAlignment(widget, widget.alignment())) {
        widget.setProperty(kLeading, true);
        if (*wanted != widget.alignment()) {
            widget.setAlignment(*wanted);
        }
    }
}

}  // namespace

void LeadingAlignment::install() {
    static LeadingAlignment* watcher = nullptr;
    if (!watcher) {
        watcher = new LeadingAlignment(qApp);
        qApp->installEventFilter(watcher);
    }
}

bool LeadingAlignment::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Polish || type == QEvent::LayoutDirectionChange) {
        if (auto* label = qobject_cast<QLabel*>(watched)) {
            follow(*label);
        } else if (auto* field = qobject_cast<QLineEdit*>(watched)) {
            follow(*field);
        }
    }
    return QObject::eventFilter(watched, event);
}
