/*
 * Shows or hides one notice in a strip whose height follows from the notice's width, not from the
 * bar's alone. A new message, a resize of the bar and a move or resize of the page's column or
 * viewport all lead to the same steps: record the height the shown notice needs, then place it
 * under the column. The layout asks for the height through heightForWidth(), which takes the
 * recorded heights into account. Recording therefore comes before the layout is told to ask again.
 */
#include "backoffice/salesperson_notice_bar.h"

#include "client/pos_change_uncertain_exception.h"
#include "ui/centred_scroll_column.h"
#include "ui/notice_label.h"

#include <QEvent>

#include <algorithm>

namespace {

// The room over and under the notice.
constexpr int kEndMargin = 4;
// Widths the room is kept at before those go: a window resized a few times.
constexpr qsizetype kWidthsKept = 32;

}  // namespace

SalespersonNoticeBar::SalespersonNoticeBar(CentredScrollColumn* page, QWidget* parent)
    : QWidget(parent),
      m_page(page),
      m_notice(new NoticeLabel(NoticeLabel::Tone::accent, this)),
      m_measure(new NoticeLabel(NoticeLabel::Tone::accent, this)) {
    m_notice->setObjectName(QStringLiteral("vendorNotice"));
    m_notice->hide();
    m_measure->hide();
    m_measure->setText(PosChangeUncertainException::kText);
    // Fixed in height, the bar gets what its size hint asks for and takes no spare room from the
    // page.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The column moves and narrows as the page's scroll bar comes and goes.
    m_page->column()->installEventFilter(this);
    m_page->viewport()->installEventFilter(this);
}

// An absent message hides the notice, while an empty one still counts as shown. The test uses
// isHidden(), which tells whether the notice itself was hidden, so it also holds while the bar's
// window is not yet on screen. Text and visibility are set first, since keepShownRoom() measures
// the notice as it then stands.
void SalespersonNoticeBar::setMessage(const std::optional<QString>& message) {
    if (message.has_value() == !m_notice->isHidden() &&
        message.value_or(QString()) == m_notice->text()) {
        return;
    }
    m_notice->setText(message.value_or(QString()));
    m_notice->setVisible(message.has_value());
    keepShownRoom();
    placeNotice();
    updateGeometry();
}

// The column's width, but no more than the bar's: in a bar of 800, a column of 600 gives 600 and
// one of 900 gives 800.
int SalespersonNoticeBar::noticeWidth(int width) const {
    // Before the page is laid out its column has no width yet.
    const int column = m_page->column()->width();
    return std::max(0, column > 0 ? std::min(column, width) : width);
}

// The greatest of three heights: with 40 for the longest sure message, 60 recorded at this width
// and 20 for the notice shown, the room is 60. A width with no record counts as 0. The shown
// notice is measured too, as a layout may ask about a width not yet recorded.
int SalespersonNoticeBar::roomFor(int noticeWidth) const {
    // A widget never shown is not polished by itself, and its height must be taken with the
    // style's font and margins.
    m_measure->ensurePolished();
    int room = std::max(m_measure->heightForWidth(noticeWidth), m_tallest.value(noticeWidth));
    if (!m_notice->isHidden()) {
        room = std::max(room, m_notice->heightForWidth(noticeWidth));
    }
    return room;
}

void SalespersonNoticeBar::keepShownRoom() {
    if (m_notice->isHidden()) {
        return;
    }
    const int width = noticeWidth(this->width());
    // Not laid out yet: the width it gets will be measured then.
    if (width <= 0) {
        return;
    }
    // A 33rd width empties the whole record before it is added; a width already recorded never
    // does.
    if (!m_tallest.contains(width) && m_tallest.size() >= kWidthsKept) {
        m_tallest.clear();
    }
    // A width met for the first time starts at 0, so the notice's own height is taken.
    int& tallest = m_tallest[width];
    tallest = std::max(tallest, m_notice->heightForWidth(width));
}

int SalespersonNoticeBar::heightForWidth(int width) const {
    return roomFor(noticeWidth(width)) + 2 * kEndMargin;
}

QSize SalespersonNoticeBar::sizeHint() const {
    return {width(), heightForWidth(width())};
}

// No least width, so the bar never keeps the window from narrowing, but the full height, so a
// notice is not squeezed.
QSize SalespersonNoticeBar::minimumSizeHint() const {
    return {0, heightForWidth(width())};
}

void SalespersonNoticeBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    keepShownRoom();
    placeNotice();
}

// The column can change width while the bar does not, so the layout must be told that the height
// may differ. The event is only observed and still reaches the page.
bool SalespersonNoticeBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        keepShownRoom();
        placeNotice();
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

void SalespersonNoticeBar::placeNotice() {
    const int width = noticeWidth(this->width());
    const QWidget* column = m_page->column();
    // Bar and column have different parents, so both left edges are taken in window coordinates: a
    // column at 120 and a bar at 20 give 100. Both must stand in the same window. The clamp keeps
    // the notice within the bar, and its upper bound is held at 0 or more so that the bounds never
    // cross.
    const int left = column->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x();
    m_notice->setGeometry(std::clamp(left, 0, std::max(0, this->width() - width)), kEndMargin,
                          width, m_notice->heightForWidth(width));
}
