/*
 * Shows one feedback message and reserves height for those that may follow. The visible notice
 * carries the message, while a hidden twin measures candidate texts without disturbing it. Heights
 * are remembered twice: the tallest kept message per width in each line, and single messages per
 * font and width for all lines together. A changed message or kept list calls updateGeometry(), so
 * that the layout asks for the height again.
 */
#include "backoffice/stock_status_line.h"

#include "ui/notice_label.h"

#include <algorithm>

namespace {

// Messages measured at one width before those measured go: a few lists' worth.
constexpr qsizetype kHeightsKept = 256;
// Widths measured at before those go: a window resized a few times.
constexpr qsizetype kWidthsKept = 32;

}  // namespace

StockStatusLine::StockStatusLine(QWidget* parent)
    : QWidget(parent),
      m_notice(new NoticeLabel(NoticeLabel::Tone::chosen, this)),
      m_measure(new NoticeLabel(NoticeLabel::Tone::chosen, this)) {
    m_notice->setObjectName(QStringLiteral("stockStatus"));
    m_measure->hide();
    m_notice->hide();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool StockStatusLine::setMessage(const std::optional<QString>& message, bool success) {
    const NoticeLabel::Tone tone = success ? NoticeLabel::Tone::success : NoticeLabel::Tone::chosen;
    // isHidden() tells whether the notice itself was hidden. isVisible() would also be false while
    // a parent is not shown, and the same message would then count as a change.
    if (message.has_value() == !m_notice->isHidden() &&
        message.value_or(QString()) == m_notice->text() && tone == m_notice->tone()) {
        return false;
    }
    m_notice->setTone(tone);
    m_notice->setText(message.value_or(QString()));
    m_notice->setVisible(message.has_value());
    placeNotice();
    updateGeometry();
    return true;
}

void StockStatusLine::keepRoomFor(QStringList messages) {
    if (messages == m_kept) {
        return;
    }
    m_kept = std::move(messages);
    // These heights were the tallest of the former messages, so they go with them.
    m_roomByWidth.clear();
    updateGeometry();
}

int StockStatusLine::keptRoom(int width) const {
    if (m_kept.isEmpty()) {
        return 0;
    }
    if (const auto known = m_roomByWidth.constFind(width); known != m_roomByWidth.cend()) {
        return *known;
    }
    int tallest = 0;
    for (const QString& message : m_kept) {
        tallest = std::max(tallest, heightOf(message, width));
    }
    m_roomByWidth.insert(width, tallest);
    return tallest;
}

int StockStatusLine::heightOf(const QString& message, int width) const {
    // What each message measured at each width in the notice's font, for
    // the lists and screens to come: most messages come back with each.
    static QHash<QString, QHash<QString, int>> heights;
    // Polishing can change the font through the style, so it comes before the font is used in the
    // key.
    m_measure->ensurePolished();
    // Emptied before the reference below is taken, since clearing afterwards would leave it
    // dangling.
    if (heights.size() >= kWidthsKept) {
        heights.clear();
    }
    QHash<QString, int>& known =
        heights[m_measure->font().key() + QLatin1Char('@') + QString::number(width)];
    if (const auto found = known.constFind(message); found != known.cend()) {
        return *found;
    }
    if (known.size() >= kHeightsKept) {
        known.clear();
    }
    m_measure->setText(message);
    const int height = m_measure->heightForWidth(width);
    known.insert(message, height);
    return height;
}

int StockStatusLine::heightForWidth(int width) const {
    // A message taller than the kept room wins; a shorter one leaves the height as it was.
    const int shown = m_notice->isHidden() ? 0 : m_notice->heightForWidth(width);
    return std::max(shown, keptRoom(width));
}

QSize StockStatusLine::sizeHint() const {
    const int width = std::max(this->width(), m_notice->sizeHint().width());
    return {width, heightForWidth(width)};
}

QSize StockStatusLine::minimumSizeHint() const {
    return {0, heightForWidth(width())};
}

void StockStatusLine::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeNotice();
}

void StockStatusLine::placeNotice() {
    // The notice takes its own height and not the line's: in a line of 60, a notice of 24 sits at
    // the top with 36 empty below it.
    m_notice->setGeometry(0, 0, width(), m_notice->heightForWidth(width()));
}
