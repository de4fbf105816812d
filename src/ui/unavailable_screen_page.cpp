/*
 * Lays out a centred notice with the screen's name, a fixed Portuguese sentence and a button whose
 * label the caller supplies. The button only emits backRequested(), so going back is up to whoever
 * connects to it.
 */
#include "ui/unavailable_screen_page.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

UnavailableScreenPage::UnavailableScreenPage(const QString& screenName, const QString& backLabel,
                                             QWidget* parent)
    : NavigatorPage(parent) {
    setObjectName(QStringLiteral("unavailableScreen"));
    auto* layout = new QVBoxLayout(this);
    // This stretch and the one at the end share the spare height, which keeps the block in the
    // middle; the pair in row does the same across the width.
    layout->addStretch();
    auto* title = new QLabel(screenName, this);
    title->setProperty("role", "title");
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* text =
        new QLabel(QStringLiteral("Este ecrã ainda não está disponível nesta versão."), this);
    text->setProperty("role", "muted");
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* back = new QPushButton(backLabel, this);
    back->setProperty("role", "primary");
    connect(back, &QPushButton::clicked, this, &UnavailableScreenPage::backRequested);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(back);
    row->addStretch();
    layout->addSpacing(16);
    layout->addLayout(row);
    layout->addStretch();
}
