/*
 * Shows one text over the bottom of its parent for four seconds, then hides. The text must be set
 * before place() runs, because the height depends on it, and the parent must exist to be measured.
 */
#include "ui/notification_bar.h"

#include "ui/pos_theme.h"

namespace {
constexpr int kShownMs = 4000;
constexpr int kMargin = 16;
}  // namespace

NotificationBar::NotificationBar(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("notificationBar"));
    setWordWrap(true);
    // Server and user text: a tag in it is shown, never drawn.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    setMinimumHeight(PosTheme::comfortableTouch);
    setContentsMargins(16, 8, 16, 8);
    setStyleSheet(PosTheme::styleSheet(
        QStringLiteral("#notificationBar { background: @inverseSurface; color: @onInverseSurface;"
                       " border-radius: 6px; }")));
    hide();
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

void NotificationBar::showText(const QString& text) {
    setText(text);
    place();
    show();
    raise();
    // Starting a running timer restarts it, so a new text gets its full time.
    m_hideTimer.start(kShownMs);
}

void NotificationBar::place() {
    const QWidget* host = parentWidget();
    // A host 1000 wide gives 640 at x 180; one 400 wide gives 368 at x 16.
    const int width = std::min(host->width() - 2 * kMargin, 640);
    const int height = std::max(minimumHeight(), heightForWidth(width));
    setGeometry((host->width() - width) / 2, host->height() - height - kMargin, width, height);
}
