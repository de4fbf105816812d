/*
 * Builds a centred column of error mark, message and retry button; the message starts empty and
 * the button unconnected, so the page must fill in both through text() and retry().
 */
#include "ui/load_failure_view.h"

#include "ui/pos_icon.h"
#include "ui/pos_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LoadFailureView::LoadFailureView(const QString& name, QWidget* parent)
    : QWidget(parent), m_text(new QLabel(this)), m_retry(new QPushButton(this)) {
    setObjectName(name + QStringLiteral("Error"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    // This stretch and the one at the end share the spare height, which keeps the group in the
    // vertical middle.
    column->addStretch();
    auto* symbol = new QLabel(this);
    symbol->setPixmap(
        PosIcon::pixmap(PosIcon::Kind::Error, 48, PosTheme::colour(PosTheme::Colour::error)));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    m_text->setObjectName(name + QStringLiteral("ErrorText"));
    m_text->setAlignment(Qt::AlignHCenter);
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("font-weight: 700;"));
    column->addWidget(m_text);
    m_retry->setObjectName(name + QStringLiteral("Retry"));
    // Set before the button is first styled, so that style rules on the property apply without a
    // repolish.
    m_retry->setProperty("role", "primary");
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch();
}
