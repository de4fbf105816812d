/*
 * Builds a scroll area whose page holds one width-capped column, and lets a caller settle its
 * layout at once. fitColumn works from the outside in: the scroll area sizes the page, then the
 * page places the column, then the column its widgets.
 */
#include "ui/centred_scroll_column.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

CentredScrollColumn::CentredScrollColumn(int maxWidth, int spacing, QWidget* parent)
    : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(this);
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(16, 16, 16, 16);
    m_column = new QWidget(content);
    m_column->setMaximumWidth(maxWidth);
    m_layout = new QVBoxLayout(m_column);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    centring->addWidget(m_column, 1);
    setWidget(content);
}

void CentredScrollColumn::fitColumn() {
    m_column->updateGeometry();
    // Sent, not posted: the scroll area has handled it before the layouts below are activated.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
    // Sized as before, the page and the column lay nothing out of themselves.
    widget()->layout()->activate();
    m_layout->activate();
}
