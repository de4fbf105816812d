#include "ui/centred_scroll_column.h"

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
