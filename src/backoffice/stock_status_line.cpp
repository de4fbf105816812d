#include "backoffice/stock_status_line.h"

#include "ui/notice_label.h"

#include <algorithm>

StockStatusLine::StockStatusLine(QWidget* parent)
    : QWidget(parent),
      m_notice(new NoticeLabel(NoticeLabel::Tone::chosen, this)),
      m_measure(new NoticeLabel(NoticeLabel::Tone::chosen, this)) {
    m_notice->setObjectName(QStringLiteral("stockStatus"));
    m_measure->hide();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMessage(std::nullopt);
}

void StockStatusLine::setMessage(const std::optional<QString>& message) {
    m_notice->setText(message.value_or(QString()));
    m_notice->setVisible(message.has_value());
    showWhenNeeded();
    placeNotice();
    updateGeometry();
}

void StockStatusLine::keepRoomFor(QStringList messages) {
    if (messages == m_kept) {
        return;
    }
    m_kept = std::move(messages);
    m_roomByWidth.clear();
    showWhenNeeded();
    updateGeometry();
}

void StockStatusLine::showWhenNeeded() {
    setVisible(!m_kept.isEmpty() || !m_notice->isHidden());
}

int StockStatusLine::keptRoom(int width) const {
    if (m_kept.isEmpty()) {
        return 0;
    }
    if (const auto known = m_roomByWidth.constFind(width); known != m_roomByWidth.cend()) {
        return *known;
    }
    m_measure->ensurePolished();
    int tallest = 0;
    for (const QString& message : m_kept) {
        m_measure->setText(message);
        tallest = std::max(tallest, m_measure->heightForWidth(width));
    }
    m_roomByWidth.insert(width, tallest);
    return tallest;
}

int StockStatusLine::heightForWidth(int width) const {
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
    m_notice->setGeometry(0, 0, width(), m_notice->heightForWidth(width()));
}
